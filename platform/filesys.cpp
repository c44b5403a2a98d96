// Folders, existence, directory search, free space and file times on the host file system.
#include "platform/filesys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/file_state.h"
#include "platform/fault.h"
#include "platform/folder_entries.h"
#include "platform/io_result.h"

namespace platform {

namespace {

// Resolves and counts one operation; code 0 with the host path, or the failure.
int prepare(std::string_view dos, std::string& host) {
  Resolved r = resolve_path(dos);
  if (r.code != 0) return r.code;
  host = r.host;
  return fault_check(host);
}

bool glob(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || upper_ascii(p[pi]) == upper_ascii(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool entry_exists(std::string_view dos_path) {
  const std::size_t slash = dos_path.find_last_of("\\:");
  const std::string name =
      upper_ascii(dos_path.substr(slash == std::string_view::npos ? 0 : slash + 1));
  std::vector<DirEntry> found;
  find_entries(dos_path, attr_any_file, found);
  for (const auto& e : found)
    if (upper_ascii(e.name) == name) return true;
  return false;
}

bool dos_pattern_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // "X.*" also matches "X" without an extension, as the old searches do.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      glob(pattern.substr(0, pattern.size() - 2), name))
    return true;
  return glob(pattern, name);
}

int make_dir(std::string_view dos_path) {
  std::string host;
  if (int code = prepare(dos_path, host)) return code;
  if (::mkdir(host.c_str(), 0755) == 0) return 0;
  int err = errno;
  if (err == ENOENT) return path_not_found;
  return code_from_errno(err);
}

bool file_exists(std::string_view dos_path) {
  std::string host;
  if (prepare(dos_path, host) != 0) return false;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int erase_file(std::string_view dos_path) {
  std::string host;
  if (int code = prepare(dos_path, host)) return code;
  struct stat st;
  if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return access_denied;
  if (unlink(host.c_str()) == 0) return 0;
  return code_from_errno(errno);
}

int rename_file(std::string_view from_dos, std::string_view to_dos) {
  std::string from, to;
  if (int code = prepare(from_dos, from)) return code;
  Resolved r = resolve_path(to_dos);
  if (r.code != 0) return r.code;
  to = r.host;
  struct stat st;
  if (lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return access_denied;
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  return code_from_errno(errno);
}

void set_folder_flush_answer(int errno_value) { file_state().folder_flush_answer = errno_value; }

int sync_folder(std::string_view dos_folder) {
  FileState& f = file_state();
  std::string host;
  if (int code = prepare(dos_folder, host)) return code;
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return code_from_errno(errno);
  int err = 0;
  if (f.folder_flush_answer >= 0) {
    err = f.folder_flush_answer;
  } else if (fsync(fd) != 0) {
    err = errno;
  }
  ::close(fd);
  if (err == 0 || err == EINVAL || err == ENOTSUP) return 0;
  return code_from_errno(err);
}

namespace {

// Readable and writable by exactly the classes (owner, group, others) that may write the folder:
// a user who may only read the folder can neither open the lock file nor lock it.
mode_t lock_file_mode(mode_t folder_mode) {
  mode_t m = 0;
  if (folder_mode & S_IWUSR) m |= S_IRUSR | S_IWUSR;
  if (folder_mode & S_IWGRP) m |= S_IRGRP | S_IWGRP;
  if (folder_mode & S_IWOTH) m |= S_IROTH | S_IWOTH;
  return m;
}

// Gives a lock file just made the owner and mode that belong with its folder, so that every user
// who may write there may open it.
void suit_lock_file_to_folder(int fd, const struct stat& folder) {
  [[maybe_unused]] int ignored = geteuid() == 0 ? fchown(fd, folder.st_uid, folder.st_gid)
                                                : fchown(fd, static_cast<uid_t>(-1), folder.st_gid);
  fchmod(fd, lock_file_mode(folder.st_mode));
}

// Makes the lock file whole before it has a name: an unnamed file gets its owner and mode and is
// then linked in, so that a kill in between leaves no file that only its maker may open. 0 when
// linked, -EEXIST when another run made it meanwhile, -1 when it cannot be done here (no unnamed
// files on this file system, no /proc): the caller makes it in place.
int link_new_lock_file(int folder_fd, const struct stat& folder) {
  const int fd = ::openat(folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  suit_lock_file_to_folder(fd, folder);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int linked = ::linkat(AT_FDCWD, self.c_str(), folder_fd, folder_lock_name, AT_SYMLINK_FOLLOW);
  const int error = errno;
  ::close(fd);
  return linked == 0 ? 0 : error == EEXIST ? -EEXIST : -1;
}

// Opens the folder's lock file for writing, making it when missing; a descriptor or -errno.
// Never through a link, never a FIFO or device (EACCES for those).
int open_lock_file(int folder_fd, const struct stat& folder) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool made = false;
    int fd = ::openat(folder_fd, folder_lock_name, flags);
    if (fd < 0 && errno == ENOENT) {
      const int linked = link_new_lock_file(folder_fd, folder);
      if (linked == -1) {
        // No unnamed files here: made in place, owner and mode set right after.
        fd = ::openat(folder_fd, folder_lock_name, flags | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST) continue;
      } else {
        continue;  // open what is there now
      }
    }
    if (fd < 0) return errno == ELOOP ? -EACCES : -errno;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return -EACCES;
    }
    if (made)
      suit_lock_file_to_folder(fd, folder);
    else if (st.st_uid == geteuid())
      fchmod(fd, lock_file_mode(folder.st_mode));
    fcntl(fd, F_SETFL, 0);
    return fd;
  }
  return -ENOENT;
}

}  // namespace

int lock_folder(std::string_view dos_path) {
  FileState& f = file_state();
  std::string host;
  if (int code = prepare(dos_path, host)) return code;
  const int folder_fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return code_from_errno(errno);
  struct stat st;
  if (fstat(folder_fd, &st) != 0) {
    const int code = code_from_errno(errno);
    ::close(folder_fd);
    return code;
  }
  for (const HeldLock& h : f.held_locks)
    if (h.dev == st.st_dev && h.ino == st.st_ino) {
      ::close(folder_fd);
      return 0;
    }
  const int fd = open_lock_file(folder_fd, st);
  ::close(folder_fd);
  if (fd < 0) return code_from_errno(-fd);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? sharing_violation : code_from_errno(err);
  }
  // The descriptor stays open: the lock lives as long as the process.
  f.held_locks.push_back(HeldLock{st.st_dev, st.st_ino, fd});
  return 0;
}

void release_folder_locks() {
  FileState& f = file_state();
  for (const HeldLock& h : f.held_locks) ::close(h.fd);
  f.held_locks.clear();
}

namespace {
// Opens a DOS folder for reading its entries; a missing folder is code 3.
int open_folder(std::string_view dos_folder, std::string& host, int& fd) {
  if (int code = prepare(dos_folder, host)) return code;
  fd = open_folder_entries(host.c_str());
  if (fd >= 0) return 0;
  const int code = code_from_errno(errno);
  return code == file_not_found ? path_not_found : code;
}
}  // namespace

int find_entries(std::string_view dos_pattern, int attr_mask, std::vector<DirEntry>& out) {
  out.clear();
  std::size_t cut = dos_pattern.find_last_of("\\/");
  std::string folder, pattern;
  if (cut != std::string_view::npos) {
    folder = std::string(dos_pattern.substr(0, cut + 1));
    pattern = std::string(dos_pattern.substr(cut + 1));
  } else if (dos_pattern.size() >= 2 && dos_pattern[1] == ':') {
    folder = std::string(dos_pattern.substr(0, 2));
    pattern = std::string(dos_pattern.substr(2));
  } else {
    pattern = std::string(dos_pattern);
  }
  std::string host;
  int fd = -1;
  if (int code = open_folder(folder, host, fd)) return code;
  each_folder_entry(fd, [&](const char* entry, unsigned char) {
    const std::string name = entry;
    std::string dos_name = cp1252(name);
    if (!dos_pattern_match(pattern, dos_name)) return;
    struct stat st;
    if (stat((host + "/" + name).c_str(), &st) != 0) return;
    int attr = S_ISDIR(st.st_mode) ? attr_directory : attr_archive;
    if (name[0] == '.') attr |= attr_hidden;
    if (access((host + "/" + name).c_str(), W_OK) != 0) attr |= attr_read_only;
    if ((attr & attr_directory) && !(attr_mask & attr_directory)) return;
    if ((attr & attr_hidden) && !(attr_mask & attr_hidden)) return;
    out.push_back(DirEntry{dos_name, static_cast<int64_t>(st.st_mtime), attr});
  });
  ::close(fd);
  // Host directories have no order of their own; the name order keeps runs repeatable.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out.empty() ? file_not_found : 0;
}

int folder_names(std::string_view dos_folder, std::vector<std::string>& out) {
  out.clear();
  std::string host;
  int fd = -1;
  if (int code = open_folder(dos_folder, host, fd)) return code;
  each_folder_entry(fd, [&](const char* name, unsigned char) { out.push_back(cp1252(name)); });
  ::close(fd);
  return 0;
}

int64_t free_space(char drive) {
  FileState& f = file_state();
  auto it = f.free_overrides.find(upper_ascii(drive));
  if (it != f.free_overrides.end()) return it->second;
  DriveRoot root = drive_root(drive);
  if (root.code != 0) return -1;
  struct statvfs sv;
  if (statvfs(root.path.c_str(), &sv) != 0) return -1;
  return static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
}

void set_free_space_override(char drive, int64_t bytes) {
  FileState& f = file_state();
  if (bytes < 0)
    f.free_overrides.erase(upper_ascii(drive));
  else
    f.free_overrides[upper_ascii(drive)] = bytes;
}

void clear_free_space_overrides() { file_state().free_overrides.clear(); }

void apply_free_space_from_environment() {
  const char* spec = std::getenv("TELMOR_FREE_SPACE");
  if (spec == nullptr) return;
  const std::string s = spec;
  for (std::size_t pos = 0; pos < s.size();) {
    std::size_t end = s.find(',', pos);
    if (end == std::string::npos) end = s.size();
    const std::string item = s.substr(pos, end - pos);
    if (item.size() > 2 && item[1] == '=') set_free_space_override(item[0], std::atoll(item.c_str() + 2));
    pos = end + 1;
  }
}

std::string date_time_text(int64_t mtime) {
  time_t t = static_cast<time_t>(mtime);
  struct tm tm;
  localtime_r(&t, &tm);
  char buf[32];
  strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

}  // namespace platform
