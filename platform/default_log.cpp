// The default run log: its place, its folders and its bound.
#include "platform/default_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/drives.h"
#include "platform/log_file.h"
#include "platform/private_folders.h"

namespace platform {

namespace {

// Whether the log's folder is a folder of this user's that no one else may write: another user
// who may put a file or a link in it could read or steer the lines written there.
bool users_alone(const std::string& dir) {
  struct stat st;
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The newest `keep` bytes of the open file of `size` bytes and the byte before them, which tells
// whether they begin at a line's start; what is read never exceeds keep + 1 bytes.
std::string tail_of(int fd, off_t size, std::size_t keep) {
  const off_t from = size > static_cast<off_t>(keep) ? size - static_cast<off_t>(keep) - 1 : 0;
  std::string text(static_cast<std::size_t>(size - from), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n =
        ::pread(fd, text.data() + got, text.size() - got, from + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

// Where the kept part begins: the first run's start line in the newest `keep` bytes, else the
// first whole line there.
std::size_t kept_from(std::string_view text, std::size_t keep) {
  std::size_t cut = text.size() > keep ? text.size() - keep : 0;
  if (cut > 0) {
    const std::size_t line = text.find('\n', cut - 1);
    cut = line == std::string_view::npos ? text.size() : line + 1;
  }
  for (std::size_t pos = cut; pos < text.size();) {
    const std::size_t end = text.find('\n', pos);
    const std::string_view line = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
    if (line.find(" start: telmor-setup ") != std::string_view::npos) return pos;
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return cut;
}

}  // namespace

std::string default_log_path() {
  // The home the drive table and the locks hang off, never $HOME of whoever started the process.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const std::string home = program_home();
    if (home.empty()) return {};
    base = (home == "/" ? "" : home) + "/.local/state";
  }
  return base + "/telmor/setup.log";
}

std::string prepare_default_log(const std::string& path, std::size_t limit) {
  const std::string dir = path.substr(0, path.rfind('/'));
  if (!make_private_folders(dir)) return dir + ": " + std::strerror(errno);
  if (!users_alone(dir)) return dir + ": not a folder of this user's alone";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::string() : path + ": " + std::strerror(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};  // what is not a plain file is refused when it is opened
  }
  if (st.st_uid != ::geteuid()) {
    ::close(fd);
    return path + ": the file of another user";
  }
  if (static_cast<std::size_t>(st.st_size) <= limit) {
    ::close(fd);
    return {};
  }
  // A run that writes the log holds it shared (open_log_file): shortening it now would leave that
  // run writing into the replaced file. The next start shortens it instead.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return {};
  }
  const std::string text = tail_of(fd, st.st_size, limit / 2);
  const std::string_view kept = std::string_view(text).substr(kept_from(text, limit / 2));
  // The shorter log under a new name, then renamed over the old one.
  std::string temp = dir + "/.setup.log.XXXXXX";
  const int out = ::mkstemp(temp.data());
  if (out < 0) {
    const std::string error = dir + ": " + std::strerror(errno);
    ::close(fd);
    return error;
  }
  const bool written = write_all(out, kept) == kept.size() && ::fsync(out) == 0;
  ::close(out);
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    ::close(fd);
    return path + ": " + error;
  }
  ::close(fd);  // the lock goes with it, after the rename
  return {};
}

}  // namespace platform
