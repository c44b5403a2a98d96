// Folders the program keeps for one user: made with mode 0700, as what it keeps there is nobody
// else's business.
#pragma once

#include <string>

namespace platform {

// Makes every missing folder of the absolute path `path`, each 0700; existing ones are left as
// they are. False when `path` is not a folder in the end (errno says why).
bool make_private_folders(const std::string& path);

}  // namespace platform
