// The run log's file: opened with O_NOFOLLOW | O_APPEND, written a whole line at a time or not at
// all.
#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {

int open_log_file(const std::string& host_path, std::string& error) {
  // O_NONBLOCK: opening a FIFO must not wait for a reader; it is refused below. Reading lets the
  // first append see whether an earlier run left a torn line.
  constexpr int flags = O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(host_path.c_str(), O_RDWR | flags, 0644);
  if (fd < 0 && errno == EACCES) fd = ::open(host_path.c_str(), O_WRONLY | flags, 0644);
  if (fd < 0) {
    error = errno == ELOOP ? "is a symbolic link" : std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return -1;
  }
  ::fcntl(fd, F_SETFL, O_APPEND);
  // Held shared for as long as the run writes: the default log is not shortened under a run.
  ::flock(fd, LOCK_SH | LOCK_NB);
  return fd;
}

bool append_to_log(int fd, const std::string& bytes) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  std::string out;
  // A line that an earlier writer left torn (a full disk) is ended before this one.
  char last = '\n';
  if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') out = "\n";
  out += bytes;
  // A write that stops part-way leaves its torn line: cutting the file back could take another
  // run's line that arrived in between. The next append ends the torn line first.
  return write_all(fd, out) == out.size();
}

std::size_t write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void close_log_file(int fd) {
  if (fd >= 0) ::close(fd);
}

std::string local_time_now() {
  const time_t t = std::time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace platform
