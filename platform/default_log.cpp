// The default run log: its place, its folders and its bound.
#include "platform/default_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/log_file.h"
#include "platform/private_folders.h"

namespace platform {

namespace {

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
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
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const std::string home = home_folder();
    if (home.empty()) return {};
    base = home + "/.local/state";
  }
  return base + "/telmor/setup.log";
}

std::string prepare_default_log(const std::string& path, std::size_t limit) {
  const std::string dir = path.substr(0, path.rfind('/'));
  if (!make_private_folders(dir)) return dir + ": " + std::strerror(errno);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::string() : path + ": " + std::strerror(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) <= limit) {
    ::close(fd);
    return {};  // small enough; what is not a plain file is refused when it is opened
  }
  // A run that writes the log holds it shared (open_log_file): shortening it now would leave that
  // run writing into the replaced file. The next start shortens it instead.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return {};
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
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
