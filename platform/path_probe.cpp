/*
 * Looks at a list of paths the way a run will and tells whether they answered in time: one
 * probe_drives call runs touch_path on each, which reports no failures, since here the time alone
 * counts.
 */
#include "platform/path_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <dirent.h>
#include <unistd.h>

#include "platform/drive_probe.h"
#include "platform/drives.h"

namespace platform {

namespace {

// One path as the run will look at it; never blocks on a FIFO or a device.
void touch_path(const std::string& dos_path) {
  const Resolved r = resolve_path(dos_path);
  if (r.code != 0) return;
  struct stat st {};
  if (::stat(r.host.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    struct statvfs vfs {};
    ::statvfs(r.host.c_str(), &vfs);
    if (DIR* dir = ::opendir(r.host.c_str())) {
      while (::readdir(dir) != nullptr) {
      }
      ::closedir(dir);
    }
    return;
  }
  if (!S_ISREG(st.st_mode)) return;
  const int fd = ::open(r.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  char byte = 0;
  ssize_t n = ::read(fd, &byte, 1);
  (void)n;
  ::close(fd);
}

}  // namespace

bool paths_answer(const std::vector<std::string>& dos_paths, int bound_ms) {
  // The single placeholder letter gives one answer for the whole list, so bound_ms covers all the
  // paths together, not each.
  const std::vector<int> answer = probe_drives(
      "?",
      [&](char) {
        for (const std::string& path : dos_paths) touch_path(path);
        return 1;
      },
      bound_ms);
  return answer[0] >= 0;
}

}  // namespace platform
