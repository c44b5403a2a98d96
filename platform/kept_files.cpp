// Kept files: a descriptor per checked file, reopened through /proc so that each opening has its
// own position, and compared by size and times with what was read.
#include "platform/kept_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/cp1252.h"
#include "platform/fault.h"
#include "platform/file_state.h"
#include "platform/filesys.h"
#include "platform/io_result.h"

namespace platform {

namespace {

constexpr std::size_t block_size = 1 << 20;

// One spelling per path, so that "/m//a" and "/m/a" are one kept file.
std::string normal(const std::string& host) { return std::filesystem::path(host).lexically_normal().string(); }

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Root counts as no other, since it can change any file anyway. With this user as owner, mode 0664
// gives 0664 & 0022 = 0020 and so true, 0644 gives 0 and so false.
bool changeable_by_others(const struct stat& st) {
  return (st.st_uid != geteuid() && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The change time is compared too because a writer can set the modification time back, but not the
// change time; unlinking the name or changing the mode moves it as well.
bool unchanged(const KeptFile& k, const struct stat& st) {
  return st.st_size == k.size && same_time(st.st_mtim, k.mtime) && same_time(st.st_ctim, k.ctime);
}

// A regular file opened for reading without blocking on a FIFO; -(code) when not.
int open_regular(const std::string& host) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -code_from_errno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -access_denied;
  }
  fcntl(fd, F_SETFL, 0);
  return fd;
}

// Takes a normalized path. Both functions that keep a file call this first, so a path has at most
// one entry and the search can stop there; it must, as erase invalidates the iterator.
void forget(const std::string& host) {
  auto& kept = file_state().kept_files;
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->host == host) {
      ::close(it->fd);
      kept.erase(it);
      return;
    }
}

}  // namespace

namespace {

// Reads an open file to its end through `sink`; 0 or a code. Leaves the descriptor open.
int read_all(int fd, const ByteSink& sink) {
  std::vector<uint8_t> block(block_size);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return code_from_errno(errno);
    if (got == 0) return 0;
    // The next read overwrites the block, so a sink must copy what it wants to keep.
    sink(block.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

int read_and_keep(const std::string& path, const ByteSink& sink) {
  const std::string host = normal(path);
  // Done before the opening, so that a failure below leaves the path not kept instead of kept with
  // its earlier content.
  forget(host);
  const int fd = open_regular(host);
  if (fd < 0) return -fd;
  struct stat before;
  fstat(fd, &before);
  // The sink may already have taken blocks when this or the check below fails, so a caller must
  // discard them on a nonzero code.
  if (const int code = read_all(fd, sink)) {
    ::close(fd);
    return code;
  }
  // Records the state from before the read: a write during it then shows as a difference here, and
  // a later one in open_kept_file.
  KeptFile k{host, fd, before.st_mtim, before.st_ctim, before.st_size};
  struct stat after;
  if (fstat(fd, &after) != 0 || !unchanged(k, after)) {
    ::close(fd);
    return access_denied;  // written while it was read: what was read is no file's content
  }
  file_state().kept_files.push_back(k);
  return 0;
}

int keep_file_as(const std::string& from, const std::string& as) {
  const std::string host = normal(as);
  forget(host);
  const int fd = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? access_denied : code_from_errno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return access_denied;
  }
  fcntl(fd, F_SETFL, 0);
  file_state().kept_files.push_back(KeptFile{host, fd, st.st_mtim, st.st_ctim, st.st_size});
  return 0;
}

int read_through(const std::string& host, const ByteSink& sink) {
  const int fd = open_regular(host);
  if (fd < 0) return -fd;
  const int code = read_all(fd, sink);
  ::close(fd);
  return code;
}

int open_kept_file(const std::string& path) {
  if (file_state().kept_files.empty()) return -1;
  const std::string host = normal(path);
  for (const KeptFile& k : file_state().kept_files) {
    if (k.host != host) continue;
    // A new open file description of the same file: its own position, as a fresh open has.
    int fd = ::open(("/proc/self/fd/" + std::to_string(k.fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Where /proc gives no opening, a duplicate stands in; it shares its position with the kept
      // descriptor, hence the move to the start.
      fd = ::dup(k.fd);
      if (fd < 0) return -code_from_errno(errno);
      ::lseek(fd, 0, SEEK_SET);
    }
    struct stat st;
    // The opening works even after the name was unlinked or given to another file, so this
    // comparison is what refuses a touched file.
    if (fstat(fd, &st) != 0 || !unchanged(k, st)) {
      ::close(fd);
      return -access_denied;
    }
    return fd;
  }
  return -1;
}

int read_host_file(const std::string& host, std::string& out, std::size_t max_size,
                   bool* others_may_write) {
  out.clear();
  const int fd = open_regular(host);
  if (fd < 0) return -fd;
  if (others_may_write != nullptr) {
    struct stat st;
    *others_may_write = fstat(fd, &st) != 0 || changeable_by_others(st);
  }
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int code = got < 0 ? code_from_errno(errno) : 0;
      ::close(fd);
      return code;
    }
    // Tested before appending, so out stays within max_size: with 5000, reads of 4096 and 904
    // bytes pass, 4096 and 905 are refused. On a failure out keeps the earlier blocks.
    if (out.size() + static_cast<std::size_t>(got) > max_size) {
      ::close(fd);
      return access_denied;
    }
    out.append(block, static_cast<std::size_t>(got));
  }
}

HostEntry host_entry(const std::string& host) {
  HostEntry e;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) {
    e.code = code_from_errno(errno);
    return e;
  }
  e.folder = S_ISDIR(st.st_mode);
  e.others_may_write = changeable_by_others(st);
  return e;
}

bool host_path_exists(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0;
}

int open_folder_below(const std::string& root, const std::string& relative) {
  int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -code_from_errno(errno);
  // For WTELMORD/TDB the parts end at 8 and 12, and start goes 0, 9, 13, which ends the loop. An
  // empty relative skips it and returns root's own descriptor.
  for (std::size_t start = 0; start < relative.size();) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(start, slash - start);
    start = slash + 1;
    // A leading or doubled slash gives an empty part and is refused; one trailing slash ends the
    // loop first and passes.
    if (part.empty() || part == "." || part == "..") {
      ::close(dir);
      return -access_denied;
    }
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Taken now, as fstatat and close below may change errno.
    int code = next < 0 ? code_from_errno(errno) : 0;
    // A link answers ENOTDIR (or ELOOP): refused, never taken for a missing folder.
    struct stat st;
    if (next < 0 && ::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
      code = access_denied;
    ::close(dir);
    if (next < 0) return -code;
    dir = next;
  }
  return dir;
}

void close_folder(int fd) {
  if (fd >= 0) ::close(fd);
}

// Valid while fd stays open, and in this process alone, since self names whoever looks it up.
std::string held_folder_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool host_path_is_link(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool host_folder_writable(const std::string& host) {
  return ::faccessat(AT_FDCWD, host.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

int rename_host_file(const std::string& from, const std::string& to) {
  if (const int code = fault_check(from)) return code;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : code_from_errno(errno);
}

int remove_file_below(const std::string& root, const std::string& relative) {
  const std::size_t slash = relative.find_last_of('/');
  // TDB/text.txt is split at 3 into the folder TDB and the name text.txt; without a slash the
  // folder is root itself.
  const int dir = open_folder_below(
      root, slash == std::string::npos ? std::string() : relative.substr(0, slash));
  if (dir < 0) return -dir;
  const std::string name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
  // The code is taken before close can change errno. With flags 0 a folder is not removed.
  const int result = ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : code_from_errno(errno);
  ::close(dir);
  return result;
}

int remove_host_folder(const std::string& host) { return ::rmdir(host.c_str()) == 0 ? 0 : code_from_errno(errno); }

void host_tree_files(const std::string& host, std::vector<std::string>& paths) {
  paths.clear();
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(host, ec), end;
  // is_regular_file follows links, so the second test leaves out links to files. A failure to open
  // or advance ends the walk with the paths found so far.
  for (; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec))
      paths.push_back(std::filesystem::path(it->path()).lexically_relative(host).string());
  std::sort(paths.begin(), paths.end());
}

int host_folder_files(const std::string& host, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(host.c_str());
  if (dir == nullptr) return code_from_errno(errno);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // The lock file of a folder that a run locked is no part of its content.
    if (name == "." || name == ".." || name == folder_lock_name) continue;
    struct stat st;
    // stat follows links, so a link to a regular file is listed and a dangling one is not; names
    // stay in readdir's order.
    if (::stat((host + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  return 0;
}

}  // namespace platform

namespace platform {
std::string trusted_keys_folder() {
  const char* env = std::getenv("TELMOR_TRUSTED_KEYS");
  // A variable set to nothing counts as unset.
  return env != nullptr && *env != '\0' ? env : "/etc/telmor/trusted-keys";
}
}  // namespace platform
