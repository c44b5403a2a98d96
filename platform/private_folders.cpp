// Folders made for one user.
#include "platform/private_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

bool make_private_folders(const std::string& path) {
  if (path.empty() || path[0] != '/') {
    errno = EINVAL;
    return false;
  }
  int refused = 0;  // the first mkdir error that is not "exists": it says why the folder is missing
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    if (path[pos - 1] != '/' && ::mkdir(path.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST &&
        refused == 0)
      refused = errno;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (refused != 0) errno = refused;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

}  // namespace platform
