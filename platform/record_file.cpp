// Typed record files over POSIX descriptors. Every operation leaves its failure as the pending
// result code; none raises.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/drives.h"
#include "platform/fault.h"
#include "platform/io_result.h"
#include "platform/kept_files.h"

namespace platform {

namespace {

// ENOENT names a missing file (2) or, when its folder is missing too, a missing path (3).
int open_error(const std::string& host, int err) {
  int code = code_from_errno(err);
  if (code != file_not_found) return code;
  std::string parent = host.substr(0, host.find_last_of('/'));
  struct stat st;
  if (parent.empty() || (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return file_not_found;
  return path_not_found;
}

// Resolves the file's name and counts one operation; 0 or the code to fail with.
int prepare(RecordFile& f) {
  Resolved r = resolve_path(f.name);
  if (r.code != 0) return r.code;
  f.host = r.host;
  return fault_check(f.host);
}

// Checks an operation on an open file: assigned, open, not failed by injection.
bool usable(RecordFile& f) {
  if (!f.assigned) {
    fail_io(not_assigned);
    return false;
  }
  if (!f.is_open()) {
    fail_io(not_open);
    return false;
  }
  if (int code = fault_check(f.host)) {
    fail_io(code);
    return false;
  }
  return true;
}

void drop_descriptor(RecordFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
}

// A descriptor opened without blocking: 0 when it names a regular file (it then blocks again as
// usual), else it is closed and code 5 returned. FIFOs and devices are no data files.
int regular_or_refused(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return access_denied;
  }
  // Of the flags F_SETFL sets, the openings here give only O_NONBLOCK.
  fcntl(fd, F_SETFL, 0);
  return 0;
}

// Takes the descriptor of a file just opened for creating: an empty regular file becomes f's.
void take_created(RecordFile& f, int fd) {
  if (int code = regular_or_refused(fd)) return fail_io(code);
  if (locked_elsewhere(fd)) {
    ::close(fd);
    return fail_io(sharing_violation);
  }
  if (ftruncate(fd, 0) != 0) {
    int err = errno;
    ::close(fd);
    return fail_io(code_from_errno(err));
  }
  f.fd = fd;
}

constexpr int create_flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Creates or empties f.host, never through a link at its last component.
void create_regular(RecordFile& f) {
  const int fd = ::open(f.host.c_str(), create_flags, 0644);
  if (fd < 0) return fail_io(open_error(f.host, errno));
  take_created(f, fd);
}

}  // namespace

// Another open file description holds a lock on the file (a reader or writer elsewhere).
bool locked_elsewhere(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  flock(fd, LOCK_UN);
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return true;
  return false;
}

void set_file_mode(FileMode m) { file_state().mode = m; }
FileMode file_mode() { return file_state().mode; }

void assign(RecordFile& f, std::string_view dos_name, uint32_t record_size) {
  drop_descriptor(f);
  f.name = std::string(dos_name);
  f.host.clear();
  f.record_size = record_size == 0 ? 1 : record_size;
  f.assigned = true;
}

void reset(RecordFile& f) {
  if (!f.assigned) return fail_io(not_assigned);
  drop_descriptor(f);
  if (int code = prepare(f)) return fail_io(code);
  // A file checked at start is read as it was checked.
  if (const int kept = open_kept_file(f.host); kept != -1) {
    if (kept < 0) return fail_io(-kept);
    f.fd = kept;
    return;
  }
  // Read-write openings do not write through a link: a link is opened for reading only, so
  // that a later write fails with code 5 instead of changing the link's target.
  int fd = -1;
  if (file_state().mode == FileMode::read_write) {
    fd = ::open(f.host.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) fd = ::open(f.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } else {
    fd = ::open(f.host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return fail_io(open_error(f.host, errno));
  if (int code = regular_or_refused(fd)) return fail_io(code);
  f.fd = fd;
}

void reset_no_link(RecordFile& f) {
  if (!f.assigned) return fail_io(not_assigned);
  drop_descriptor(f);
  if (int code = prepare(f)) return fail_io(code);
  // A kept file is read as it was kept (keep_file_as: opened without following a link).
  if (const int kept = open_kept_file(f.host); kept != -1) {
    if (kept < 0) return fail_io(-kept);
    f.fd = kept;
    return;
  }
  const int fd = ::open(f.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail_io(errno == ELOOP ? access_denied : open_error(f.host, errno));
  if (int code = regular_or_refused(fd)) return fail_io(code);
  f.fd = fd;
}

void rewrite(RecordFile& f) {
  if (!f.assigned) return fail_io(not_assigned);
  drop_descriptor(f);
  if (int code = prepare(f)) return fail_io(code);
  create_regular(f);
}

void rewrite_replacing_link(RecordFile& f) {
  if (!f.assigned) return fail_io(not_assigned);
  drop_descriptor(f);
  if (int code = prepare(f)) return fail_io(code);
  struct stat st;
  if (lstat(f.host.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(f.host.c_str()) != 0)
    return fail_io(code_from_errno(errno));
  create_regular(f);
}

void rewrite_below(RecordFile& f, const std::string& root, const std::string& relative) {
  if (!f.assigned) return fail_io(not_assigned);
  drop_descriptor(f);
  f.host = root + "/" + relative;
  if (int code = fault_check(f.host)) return fail_io(code);
  const std::size_t slash = relative.find_last_of('/');
  const int dir = open_folder_below(
      root, slash == std::string::npos ? std::string() : relative.substr(0, slash));
  if (dir < 0) return fail_io(-dir);
  const std::string name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
  struct stat st;
  int fd = -1;
  int error = 0;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) &&
      unlinkat(dir, name.c_str(), 0) != 0)
    error = errno;
  else if ((fd = ::openat(dir, name.c_str(), create_flags, 0644)) < 0)
    error = errno;
  close_folder(dir);
  if (error != 0) return fail_io(code_from_errno(error));
  take_created(f, fd);
}

void seek(RecordFile& f, int64_t record) {
  if (!usable(f)) return;
  if (record < 0 || lseek(f.fd, static_cast<off_t>(record) * f.record_size, SEEK_SET) < 0)
    fail_io(read_past_end);
}

bool read_record(RecordFile& f, void* buf, std::size_t* got) {
  if (got) *got = 0;
  if (!usable(f)) return false;
  auto* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < f.record_size) {
    ssize_t n = ::read(f.fd, p + done, f.record_size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (got) *got = done;
      fail_io(code_from_errno(errno));
      return false;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (got) *got = done;
  if (done < f.record_size) {
    fail_io(read_past_end);
    return false;
  }
  return true;
}

std::size_t read_records(RecordFile& f, void* buf, std::size_t count) {
  if (!usable(f)) return 0;
  auto* p = static_cast<char*>(buf);
  std::size_t want = count * f.record_size, done = 0;
  while (done < want) {
    ssize_t n = ::read(f.fd, p + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail_io(code_from_errno(errno));
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A partial record at the end is not delivered: step back over it.
  std::size_t whole = done / f.record_size;
  if (done % f.record_size) lseek(f.fd, -static_cast<off_t>(done % f.record_size), SEEK_CUR);
  return whole;
}

std::size_t write_records(RecordFile& f, const void* buf, std::size_t count) {
  if (!usable(f)) return 0;
  const auto* p = static_cast<const char*>(buf);
  std::size_t want = count * f.record_size, done = 0;
  while (done < want) {
    ssize_t n = ::write(f.fd, p + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail_io(n < 0 ? (errno == EBADF ? access_denied : code_from_errno(errno)) : disk_full);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done / f.record_size;
}

bool write_record(RecordFile& f, const void* buf) { return write_records(f, buf, 1) == 1; }

int64_t file_size(RecordFile& f) {
  if (!usable(f)) return -1;
  struct stat st;
  if (fstat(f.fd, &st) != 0) {
    fail_io(code_from_errno(errno));
    return -1;
  }
  return st.st_size / f.record_size;
}

int64_t file_pos(RecordFile& f) {
  if (!f.is_open()) return 0;
  off_t pos = lseek(f.fd, 0, SEEK_CUR);
  return pos < 0 ? 0 : pos / f.record_size;
}

bool at_eof(RecordFile& f) {
  if (!f.is_open()) return true;
  struct stat st;
  off_t pos = lseek(f.fd, 0, SEEK_CUR);
  return fstat(f.fd, &st) != 0 || pos < 0 || pos + static_cast<off_t>(f.record_size) > st.st_size;
}

void truncate(RecordFile& f) {
  if (!usable(f)) return;
  off_t pos = lseek(f.fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f.fd, pos) != 0) fail_io(code_from_errno(errno));
}

void flush(RecordFile& f) {
  if (!usable(f)) return;
  if (fsync(f.fd) != 0) fail_io(code_from_errno(errno));
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : name(std::move(other.name)),
      host(std::move(other.host)),
      record_size(other.record_size),
      fd(std::exchange(other.fd, -1)),
      assigned(other.assigned) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    name = std::move(other.name);
    host = std::move(other.host);
    record_size = other.record_size;
    fd = std::exchange(other.fd, -1);
    assigned = other.assigned;
  }
  return *this;
}

RecordFile::~RecordFile() {
  if (fd >= 0) ::close(fd);
}

void close(RecordFile& f) {
  if (!f.assigned) return fail_io(not_assigned);
  if (!f.is_open()) return fail_io(not_open);
  int code = fault_check(f.host);
  if (::close(f.fd) != 0 && code == 0) code = code_from_errno(errno);
  f.fd = -1;
  fail_io(code);
}

void erase(RecordFile& f) {
  if (!f.assigned) return fail_io(not_assigned);
  if (f.is_open()) return fail_io(access_denied);
  if (int code = prepare(f)) return fail_io(code);
  struct stat st;
  if (lstat(f.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail_io(access_denied);
  if (unlink(f.host.c_str()) != 0) fail_io(open_error(f.host, errno));
}

bool same_file(const RecordFile& f, std::string_view dos_path) {
  if (!f.is_open()) return false;
  const Resolved r = resolve_path(dos_path);
  struct stat a, b;
  if (r.code != 0 || fstat(f.fd, &a) != 0 || stat(r.host.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
