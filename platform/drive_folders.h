// The drive table as a person reads it: each drive letter with the folder that is its root.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DriveFolder {
  char letter;         // upper case
  std::string folder;  // the root's host folder; for a link to nothing, what the link names
  bool ready;          // false: the link leads nowhere (a medium not inserted)
};

// Every letter A..Z that has a link in the drive table, in order.
std::vector<DriveFolder> drive_folders();

}  // namespace platform
