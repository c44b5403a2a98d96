// What every fuzz target builds on: one input's world of drives, planted as the target says, and
// the rules a routine must keep in it (files it may change, files it leaves open).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/failure.h"
#include "tests/fuzz/snapshot.h"
#include "tests/support/test_drives.h"

namespace fuzz {

// Whether the last input ran its routine to a whole success; see fuzz_last_input_whole.
extern bool last_whole;

// One input's world: the drives as the target plants them, a clean run state and the fuzz
// interface (fuzz_ui.h). What the target plants is written down as it goes; what the drives
// hold already is not written again.
struct World {
  std::set<int> descriptors_before = open_descriptors();
  Disk holds;  // what the drives hold of the last input's world
  Place& place;
  TempDrives& drives;
  Disk planted;
  explicit World(std::string_view letters);
  ~World();
  // Files the routine left open, those the state objects keep (the catalogue, the backup
  // engine's sequence file) closed first.
  std::vector<int> files_left_open();
  // Path of a file on a drive as a snapshot names it: below the drives' root.
  std::string tree_path(char drive, std::string_view rel) const;
  // Writes down the folders that hold `path` (below the drives' root).
  void plant_folders_of(const std::string& path);
  // Writes down `content` at `path` (below the drives' root) and its folders; true when the
  // drives hold it already, else whatever stands there is taken away.
  bool planted_already(const std::string& path, std::string content);
  void put(char drive, std::string_view rel, std::string_view bytes);
  // A file at a path below the drives' root, on a drive or not.
  void put_at(const std::string& path, std::string_view bytes);
  void link(const std::string& target, char drive, std::string_view rel);
  void mkdir(char drive, std::string_view rel);
  // The drives before the routine, as planted: what the last input's world held and this one
  // did not plant is taken away. Every 16th input the record is held against the disk: a write
  // that failed unseen, or a thing left behind, would hide what a routine did.
  const Tree& before();
  // The drives after the routine, which the next input starts from. Every 16th input the files
  // that bear their stamps are read all the same.
  Tree after();
};

// Each routine closes the files it opened on every road but an end of the program, whose files
// are left to the process end.
void check_files_closed(World& w, const char* routine, bool ended);

// Runs a routine; true when it ended the program.
bool ends_program(const std::function<void()>& routine);

std::string_view as_text(const uint8_t* data, std::size_t size);

// Every file that appeared, changed or went away lies inside one of `folders`.
void changes_only_under(const Tree& before, const Tree& after,
                        const std::vector<std::string>& folders, const char* routine);

// Links planted by a hostile user: a file outside the drives (in the snapshot's reach, so a
// change to it is seen) and links to it and to a name that does not exist, at the given drive
// paths.
void plant_links(World& w, char drive, const std::vector<std::string>& to_victim,
                 const std::vector<std::string>& dangling);

// A catalogue holding every text the engines ask for, opened.
void put_catalogue(World& w, char drive);

// Size in bytes of the file a DOS path names, -1 when there is none.
int64_t dos_file_size(const std::string& dos_path);

std::string upper(std::string s);

}  // namespace fuzz
