// The few fields of the master record (record 0 of stamm.dat, held in rs().master_rec) that the
// shared runtime reads or writes. Offsets in bytes; integers little-endian.
#pragma once

#include <cstddef>

constexpr std::size_t master_error_kind = 7;      // byte: 2 fatal I/O error, 4 reported error
constexpr std::size_t master_error_io_code = 10;  // unsigned 16-bit
constexpr std::size_t master_tones_on = 140;      // boolean byte
constexpr std::size_t master_error_step = 197;    // signed 32-bit
