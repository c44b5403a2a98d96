// Listing of the drive table.
#include "platform/drive_folders.h"

#include <unistd.h>

#include "platform/drives.h"

namespace platform {

std::vector<DriveFolder> drive_folders() {
  std::vector<DriveFolder> out;
  const std::string& table = drive_table_dir();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string link = table + "/" + static_cast<char>(letter - 'A' + 'a') + ":";
    char target[4096];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    // A letter without a link gives -1, and so does a real folder standing in the table, which is
    // therefore not listed.
    if (n <= 0) continue;
    std::string folder(target, static_cast<std::size_t>(n));
    // A link to ../drive_c becomes the table's path plus /../drive_c; the dots stay, since
    // realpath would have to touch the drive.
    if (folder[0] != '/') folder = table + "/" + folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    out.push_back(DriveFolder{letter, folder});
  }
  return out;
}

}  // namespace platform
