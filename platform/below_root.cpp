// Link-free walks below a host folder: openat with O_NOFOLLOW from the folder down.
#include "platform/below_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault.h"
#include "platform/io_result.h"
#include "platform/record_file.h"

namespace platform {

namespace {

// The folder that holds `rel`'s last part, opened without following links, and that part's
// name; the descriptor is -1 with `code` set when it cannot be had: 3 for a folder on the way
// that is missing, a link or no folder.
struct Parent {
  // Parent has no destructor: whoever receives a descriptor other than -1 must close it.
  int fd = -1;
  std::string name;
};

// Walks rel part by part and holds one folder descriptor at a time. For "A/B/f" it opens root,
// then A from root, then B from A, and returns B's descriptor with the name "f". The last part is
// not opened or looked at, so it may be missing or a link; the callers deal with that.
Parent open_parent(const std::string& root, const std::string& rel, int& code) {
  Parent p;
  code = 0;
  if (rel.empty() || rel.front() == '/' || rel.back() == '/') {
    code = access_denied;
    return p;
  }
  // O_NOFOLLOW is left out here: root itself may be or contain a link, and only the parts of rel
  // are held to the rule.
  int dir = ::open(root.empty() ? "/" : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    code = code_from_errno(errno);
    return p;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = rel.find('/', start);
    const std::string part =
        rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Also catches an empty part in the middle, as in "A//f", which the check of both ends lets
    // through.
    if (part.empty() || part == "." || part == "..") {
      ::close(dir);
      code = access_denied;
      return p;
    }
    if (slash == std::string::npos) {
      p.fd = dir;
      p.name = part;
      return p;
    }
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved at once, because the close that follows may change errno.
    const int error = errno;
    ::close(dir);
    if (next < 0) {
      code = error == ENOENT || error == ELOOP || error == ENOTDIR ? path_not_found
                                                                   : code_from_errno(error);
      return p;
    }
    dir = next;
    start = slash + 1;
  }
}

std::string joined(const std::string& root, const std::string& rel) { return root + "/" + rel; }

}  // namespace

int entry_kind_below(const std::string& root, const std::string& rel, EntryKind& kind) {
  kind = EntryKind::unreachable;
  if (const int code = fault_check(joined(root, rel))) return code;
  int code = 0;
  Parent p = open_parent(root, rel, code);
  // A missing or linked folder on the way is an answer here, not a failure: the result is 0 and
  // kind stays unreachable.
  if (p.fd < 0) return code == path_not_found ? 0 : code;
  struct stat st;
  if (::fstatat(p.fd, p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT)
      kind = EntryKind::none;
    else
      code = code_from_errno(errno);
  } else if (S_ISLNK(st.st_mode)) {
    kind = EntryKind::link;
  } else if (S_ISDIR(st.st_mode)) {
    kind = EntryKind::folder;
  } else if (!S_ISREG(st.st_mode)) {
    kind = EntryKind::other;
  } else {
    kind = EntryKind::regular;
    // The file is opened only to test for a lock. O_NONBLOCK keeps the open from waiting should a
    // FIFO have taken the name since fstatat. If the open fails, kind stays regular and the result
    // is still 0.
    const int fd = ::openat(p.fd, p.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      if (locked_elsewhere(fd)) kind = EntryKind::held;
      ::close(fd);
    }
  }
  ::close(p.fd);
  return code;
}

int rename_below(const std::string& root, const std::string& rel, const std::string& new_name) {
  if (const int code = fault_check(joined(root, rel))) return code;
  // The new name must be a single part, so the entry cannot leave its folder.
  if (new_name.empty() || new_name.find('/') != std::string::npos || new_name == "." ||
      new_name == "..")
    return access_denied;
  int code = 0;
  Parent p = open_parent(root, rel, code);
  if (p.fd < 0) return code;
  struct stat st;
  // A folder in the new name's place is never replaced.
  if (::fstatat(p.fd, new_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
    code = access_denied;
  else if (::renameat(p.fd, p.name.c_str(), p.fd, new_name.c_str()) != 0)
    code = code_from_errno(errno);
  ::close(p.fd);
  return code;
}

int unlink_below(const std::string& root, const std::string& rel) {
  if (const int code = fault_check(joined(root, rel))) return code;
  int code = 0;
  Parent p = open_parent(root, rel, code);
  if (p.fd < 0) return code;
  // With flags 0 unlinkat removes no folder, and a link is removed itself, not its target.
  if (::unlinkat(p.fd, p.name.c_str(), 0) != 0)
    code = errno == ENOENT ? file_not_found : code_from_errno(errno);
  ::close(p.fd);
  return code;
}

int read_below(const std::string& root, const std::string& rel, std::string& out,
               std::size_t max_size) {
  out.clear();
  if (const int code = fault_check(joined(root, rel))) return code;
  int code = 0;
  Parent p = open_parent(root, rel, code);
  if (p.fd < 0) return code;
  // O_NONBLOCK lets the open of a FIFO return at once, so that the fstat check below can refuse
  // it.
  const int fd = ::openat(p.fd, p.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const int open_errno = errno;
  ::close(p.fd);
  if (fd < 0) return open_errno == ELOOP ? access_denied : code_from_errno(open_errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return access_denied;
  }
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      code = got < 0 ? code_from_errno(errno) : 0;
      break;
    }
    // Tested before appending, so out never grows past max_size. With max_size 5000, blocks of
    // 4096 and 905 bytes would make 5001: the call returns access_denied and out keeps the first
    // 4096.
    if (out.size() + static_cast<std::size_t>(got) > max_size) {
      code = access_denied;
      break;
    }
    out.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return code;
}

}  // namespace platform
