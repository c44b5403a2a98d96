// Listing of the drive table.
#include "platform/drive_folders.h"

#include <unistd.h>

#include "platform/drives.h"

namespace platform {

std::vector<DriveFolder> drive_folders() {
  std::vector<DriveFolder> out;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const DriveRoot root = drive_root(letter);
    if (root.code == 0) {
      out.push_back(DriveFolder{letter, root.path, true});
      continue;
    }
    // A link whose target is missing: name what it points at.
    const std::string link = drive_table_dir() + "/" + static_cast<char>(letter - 'A' + 'a') + ":";
    char target[4096];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0) out.push_back(DriveFolder{letter, std::string(target, static_cast<std::size_t>(n)), false});
  }
  return out;
}

}  // namespace platform
