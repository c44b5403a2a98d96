// Whole host files for the medium maker.
#include "tools/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/log_file.h"
#include "tools/scratch.h"

namespace fs = std::filesystem;

namespace {

// Reads, opens and replaces whole files on the host, reporting failure as a text and success as an
// empty string. Reading opens the file first and checks its kind on the open descriptor, so that
// the file checked is the file read. Writing goes through a HostFileOut: begin_host_file makes the
// temporary file and registers it with the scratch helper, then either finish_host_file or
// drop_host_file ends it and takes the registration back. write_host_file runs these steps for
// contents already in memory.
std::string kind_problem(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  return "is not a regular file";
}

std::string errno_text(int err) { return std::strerror(err); }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string random_suffix() {
  static std::mt19937_64 gen{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s;
  for (int i = 0; i < 8; ++i) s += letters[gen() % (sizeof letters - 1)];
  return s;
}

}  // namespace

std::string regular_file_problem(const fs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno_text(errno);
  return kind_problem(st);
}

std::string read_host_file(const fs::path& path, std::string& out, std::size_t limit, bool* more) {
  // Not blocking: a pipe must be refused, not waited on.
  Fd in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) return errno_text(errno);
  struct stat st;
  if (::fstat(in.fd, &st) != 0) return errno_text(errno);
  if (std::string why = kind_problem(st); !why.empty()) return why;
  const std::string too_long = "holds more than " + std::to_string(limit) + " bytes";
  if (more != nullptr) *more = false;
  if (more == nullptr && static_cast<uint64_t>(st.st_size) > limit) return too_long;
  out.clear();
  // Capped by the limit, so that a huge file read only for its first bytes does not reserve its
  // full size.
  out.reserve(static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), limit)));
  char chunk[65536];
  for (;;) {
    // One byte past the limit tells whether more follows (a file may grow while it is read).
    const std::size_t room = limit - out.size();
    // With a limit of 10 and 4 bytes read, room is 6 and want is 7: seven bytes back mean that
    // more follows, and six are kept. Adding 1 only when room is below the chunk size also keeps a
    // limit of SIZE_MAX from overflowing.
    const std::size_t want = room < sizeof chunk ? room + 1 : sizeof chunk;
    const ssize_t n = ::read(in.fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_text(errno);
    if (n == 0) break;
    if (static_cast<std::size_t>(n) > room) {
      out.append(chunk, room);
      if (more == nullptr) return too_long;
      *more = true;
      break;
    }
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return {};
}

std::string open_host_file(const fs::path& path, int& fd, uint64_t& size) {
  Fd in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) return errno_text(errno);
  struct stat st;
  if (::fstat(in.fd, &st) != 0) return errno_text(errno);
  if (std::string why = kind_problem(st); !why.empty()) return why;
  ::fcntl(in.fd, F_SETFL, 0);
  size = static_cast<uint64_t>(st.st_size);
  fd = in.fd;
  // The descriptor now belongs to the caller; -1 keeps the destructor from closing it.
  in.fd = -1;
  return {};
}

std::string begin_host_file(const fs::path& path, HostFileOut& out) {
  out.path = path;
  for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
    out.tmp = path.string() + ".tmp-" + random_suffix();
    out.fd = ::open(out.tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; any other error would come back with the
    // next name too.
    if (out.fd < 0 && errno != EEXIST) return errno_text(errno);
  }
  if (out.fd < 0) return "no free name for a temporary file";
  scratch_add(out.tmp);
  return {};
}

std::string finish_host_file(HostFileOut& out) {
  std::string why;
  if (::fsync(out.fd) != 0) why = errno_text(errno);
  // Closing can report a late write error, so its result counts, but an earlier fsync error is the
  // one kept.
  if (::close(out.fd) != 0 && why.empty()) why = errno_text(errno);
  out.fd = -1;
  if (why.empty() && ::rename(out.tmp.c_str(), out.path.c_str()) != 0) why = errno_text(errno);
  if (!why.empty()) ::unlink(out.tmp.c_str());
  // Dropped last: until the rename or unlink is done, the helper still knows the path.
  scratch_drop(out.tmp);
  return why;
}

void drop_host_file(HostFileOut& out) {
  if (out.fd >= 0) ::close(out.fd);
  out.fd = -1;
  ::unlink(out.tmp.c_str());
  scratch_drop(out.tmp);
}

std::string write_host_file(const fs::path& path, const std::string& bytes) {
  HostFileOut out;
  if (std::string why = begin_host_file(path, out); !why.empty()) return why;
  if (platform::write_all(out.fd, bytes) != bytes.size()) {
    // The error text is taken first, because the close and unlink in drop_host_file may change
    // errno.
    const std::string why = errno_text(errno);
    drop_host_file(out);
    return why;
  }
  return finish_host_file(out);
}
