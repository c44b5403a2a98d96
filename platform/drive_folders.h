// The drive table as a person reads it: each drive letter with the folder that is its root.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DriveFolder {
  char letter;         // upper case
  std::string folder;  // what the letter's link names, relative to the table made absolute
};

// Every letter A..Z that has a link in the drive table, in order. Only the table's links are
// read, never the drives behind them: a drive that hangs (a network mount whose server went away)
// must not hold up the log's first lines or the setup window.
std::vector<DriveFolder> drive_folders();

}  // namespace platform
