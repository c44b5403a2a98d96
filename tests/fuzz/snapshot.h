// The fuzz targets' drives and what they hold: a place per set of drive letters, made once per
// process on a memory file system and undone between inputs, and snapshots of its files.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "tests/support/test_drives.h"

namespace fuzz {

// A fingerprint of contents: their size and a 64-bit hash.
std::string fingerprint(std::string_view bytes);

// A file on the drives, as a view that lasts until the next call.
std::string_view file_view(const TempDrives& d, char drive, const std::string& rel);

// ---- Every file of the drives, to tell what a routine wrote ----

// Path below the drives' root -> "file:" and a fingerprint, or "link:" and the link's target.
using Tree = std::map<std::string, std::string>;

// What a snapshot sees: files and links, and the folders.
struct Disk {
  Tree files;
  std::set<std::string> folders;
  bool operator==(const Disk&) const = default;
};

// A planted file's modification time is a stamp of what was planted. Writing gives a file the
// time of the write, which never looks like a stamp (those lie before 2005), so a file that
// still bears the stamp of what was planted at its path holds it and need not be read. No
// routine under test sets file times.
struct timespec stamp_of(const std::string& content);

// How a snapshot after a routine looks at files, given what was planted.
struct Look {
  const Tree* planted = nullptr;  // none: every file is read
  bool read_stamped = false;      // read planted files that still bear their stamps all the same
};

// Paths are below the drives' root, with the links of the drive table left out: they would name
// the drives' folders a second time.
Disk snapshot(const TempDrives& d, const Look& look = {});

// ---- The drives of each set of letters, made once per process and kept between inputs ----

// A Disk written flat into a string: "f" path NUL content NUL for a file or link, "d" path NUL
// for a folder. A string keeps its room when it is written again, so what one input leaves for
// the next allocates nothing once the room suffices; libFuzzer would otherwise see the memory
// grow, take it for a leak and run the input a second time.
void flatten(const Disk& disk, std::string& out);

// One set of drives and, once a routine has run on them, what the target planted and what the
// routine left, flat. The next input undoes only the difference and writes only what it plants
// anew.
struct Place {
  std::unique_ptr<TempDrives> drives;
  bool known = false;
  std::string planted;
  std::string left;
};

// The drive folders alone, as a fresh place holds them.
Disk empty_disk(const TempDrives& d, std::string_view letters);

// Removes a file, a link or a folder with all it holds; true also when there was nothing.
bool remove_path(const std::string& path);

// The drives for the next input, and in `holds` what they hold: what is left of the last
// input's world when that is known, else nothing but the empty drive folders. The place's drive
// table becomes the one in use, as a routine sees it at its start.
Place& place_for(std::string_view letters, Disk& holds);

}  // namespace fuzz
