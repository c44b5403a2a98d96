// Fuzz targets over the readers of outside files. Each takes one input, empties its temporary
// drives (made once per process, on a memory file system where there is one), runs the real
// routine with the fuzz interface (fuzz_ui.h) and checks what the routine left behind. A broken
// rule goes to the failure hook (default: message and abort). Each target is defined in
// targets/<name>.cpp, on the harness of harness.h.
//
// How an input becomes files:
//   fuzz_extract     the first 1891 bytes are d_tmrD.000, the rest d_tmrD.dat (medium on E,
//                    target D).
//   fuzz_catalogue   the whole input is text.txt.
//   fuzz_restore     the first 2408 bytes are TMR00001.W01, the rest TMR00001.001 (set on D,
//                    data on C).
//   fuzz_sequence    the whole input is ss.dat; a backup of a small data folder on C goes to D.
//   fuzz_conversion  608 bytes stamm.dat, 1198 bytes pp.dat, then the five yearly files
//                    (teich, halle, brut, futter, kalk), described by the rest as follows:
//                    five control bytes, one per file, then a body cut into five equal slices
//                    (the last takes what is left over). Control byte c of a file:
//                      bit 6 set, or no control byte: the file is missing;
//                      bits 0-4: the file holds (c & 31) whole records, each filled by repeating
//                                the file's slice (zeros for an empty slice);
//                      bit 5 set: a partial record follows, slice-length modulo record size bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

int fuzz_extract(const uint8_t* data, std::size_t size);
int fuzz_catalogue(const uint8_t* data, std::size_t size);
int fuzz_restore(const uint8_t* data, std::size_t size);
int fuzz_sequence(const uint8_t* data, std::size_t size);
int fuzz_conversion(const uint8_t* data, std::size_t size);

// Whether the last input ran its routine to a whole success (run_ok 1; for the catalogue: it
// opened), so the seeds can show that they reach the end of the road.
bool fuzz_last_input_whole();

// Receives the description of a broken rule; must not return (abort, or throw for a test).
using FuzzFailureHook = void (*)(const std::string& what);
void set_fuzz_failure_hook(FuzzFailureHook hook);
