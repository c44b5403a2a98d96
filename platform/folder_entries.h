// Reading a folder's entries straight from the system, into a buffer on the stack: opendir takes
// a heap block of 32 KB for every folder it opens, which the look-up of each new name paid for.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace platform {

// Calls f(name, type) for each entry of the open folder `fd` but "." and "..", from where its
// reading stands; `type` is a DT_ value, DT_UNKNOWN where the file system does not tell.
template <class F>
void each_folder_entry(int fd, F&& f) {
  alignas(dirent64) char buffer[8192];
  for (ssize_t n; (n = ::getdents64(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") f(e->d_name, e->d_type);
    }
  }
}

// Opens a host folder for each_folder_entry; -1 with errno set when it does not open.
inline int open_folder_entries(const char* dir) {
  return ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace platform
