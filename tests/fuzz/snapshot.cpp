// The drives of the fuzz targets: walked without the heap, kept on a memory file system between
// inputs, and snapshots of their files that spare reading what still bears its planting stamp.
#include "tests/fuzz/snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/drives.h"
#include "platform/folder_entries.h"
#include "tests/fuzz/failure.h"

namespace fs = std::filesystem;

namespace fuzz {

// ---- Walking the drives without the heap: opendir's buffer and the streams' buffers, under the
// address sanitizer, cost more than the routines under test ----

namespace {

// Calls f(name, type) for every entry of the open folder `fd` but "." and "..", from where its
// reading stands (a folder opened afresh: from the start).
template <class F>
void each_entry(int fd, F&& f) {
  platform::each_folder_entry(fd, [&](const char* name, unsigned char type) {
    struct stat st {};
    if (type == DT_UNKNOWN && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
      type = S_ISDIR(st.st_mode)   ? DT_DIR
             : S_ISLNK(st.st_mode) ? DT_LNK
             : S_ISREG(st.st_mode) ? DT_REG
                                   : DT_UNKNOWN;
    f(name, type);
  });
}

int open_folder_at(int fd, const char* name) {
  return ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

std::string fingerprint(std::string_view bytes) {
  return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string_view>{}(bytes));
}

namespace {

// The whole of a file into `buffer`, which is kept between calls: set files and yearly files
// are hundreds of kilobytes, and a fresh copy of each for every input cost more than the
// routine under test. False when the file cannot be opened.
bool read_whole(int fd, const char* name, std::vector<char>& buffer, std::string_view& bytes) {
  if (buffer.empty()) buffer.resize(1 << 20);
  const int file = ::openat(fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return false;
  // A read that comes back short of the buffer's room is the file's end.
  std::size_t got = 0;
  for (ssize_t n; (n = ::read(file, buffer.data() + got, buffer.size() - got)) > 0;) {
    got += static_cast<std::size_t>(n);
    if (got < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  ::close(file);
  bytes = std::string_view(buffer.data(), got);
  return true;
}

std::string fingerprint_at(int fd, const char* name) {
  static std::vector<char> buffer;
  std::string_view bytes;
  return read_whole(fd, name, buffer, bytes) ? fingerprint(bytes) : "unreadable";
}

}  // namespace

std::string_view file_view(const TempDrives& d, char drive, const std::string& rel) {
  static std::vector<char> buffer;
  std::string_view bytes;
  read_whole(AT_FDCWD, d.host(drive, rel).c_str(), buffer, bytes);
  return bytes;
}

namespace {

// Removes everything inside the open folder `fd` in one reading of it; false when something
// could not be removed. An entry the reading missed leaves its folder standing, so the removal
// of the folder, or the caller's second look, tells.
bool remove_contents(int fd) {
  bool ok = true;
  each_entry(fd, [&](const char* name, unsigned char type) {
    if (type == DT_DIR) {
      const int sub = open_folder_at(fd, name);
      ok = sub >= 0 && remove_contents(sub) && ok;
      if (sub >= 0) ::close(sub);
    }
    ok = ::unlinkat(fd, name, type == DT_DIR ? AT_REMOVEDIR : 0) == 0 && ok;
  });
  return ok;
}

bool is_empty_folder(int fd) {
  bool empty = true;
  ::lseek(fd, 0, SEEK_SET);
  each_entry(fd, [&](const char*, unsigned char) { empty = false; });
  return empty;
}

// Empties the drives for the next input: their folders stay, with nothing in them; everything
// else goes but the drive table. False when something could not be removed.
bool empty_drives(const TempDrives& d, std::string_view letters) {
  const int root = ::open(d.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return false;
  std::set<std::string> keep;
  for (char c : letters) keep.insert(fs::path(d.host(c)).filename().string());
  bool ok = true;
  each_entry(root, [&](const char* name, unsigned char type) {
    if (std::string_view(name) == "drives") return;
    if (type == DT_DIR) {
      const int sub = open_folder_at(root, name);
      ok = sub >= 0 && remove_contents(sub) && ok;
      if (sub >= 0 && keep.count(name) != 0) ok = is_empty_folder(sub) && ok;
      if (sub >= 0) ::close(sub);
      if (keep.count(name) != 0) return;
    }
    ok = ::unlinkat(root, name, type == DT_DIR ? AT_REMOVEDIR : 0) == 0 && ok;
  });
  ::close(root);
  for (char c : letters) ok = (::mkdir(d.host(c).c_str(), 0755) == 0 || errno == EEXIST) && ok;
  return ok;
}

// ---- Where the drives live: a memory file system, so that an input costs no disk writes ----

std::string mounted_tmpfs;

void unmount_tmpfs() {
  ::umount2(mounted_tmpfs.c_str(), MNT_DETACH);
  ::rmdir(mounted_tmpfs.c_str());
}

bool on_memory_fs(const std::string& dir) {
  struct statfs st {};
  return ::statfs(dir.c_str(), &st) == 0 && st.f_type == TMPFS_MAGIC;
}

// /dev/shm when it is writable; the temporary folder when it is a memory file system itself;
// else a tmpfs of our own where the process may mount one; the temporary folder as a last resort.
std::string drives_parent() {
  if (::access("/dev/shm", W_OK | X_OK) == 0 && on_memory_fs("/dev/shm")) return "/dev/shm";
  const std::string tmp = fs::temp_directory_path().string();
  if (on_memory_fs(tmp)) return tmp;
  std::string dir = tmp + "/telmor-fuzz-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return tmp;
  if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700,size=256m") != 0) {
    ::rmdir(dir.c_str());
    return tmp;
  }
  mounted_tmpfs = dir;
  std::atexit(unmount_tmpfs);
  return dir;
}

// ---- Every file of the drives, to tell what a routine wrote ----

std::string link_at(int fd, const char* name) {
  char target[4096];
  const ssize_t n = ::readlinkat(fd, name, target, sizeof target);
  return "link:" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

struct timespec stamp_of(const std::string& content) {
  const std::size_t h = std::hash<std::string>{}(content);
  return {static_cast<time_t>(h >> 34), static_cast<long>((h & 0x3fffffff) % 1000000000)};
}

namespace {

bool bears_stamp(int fd, const char* name, const std::string& content) {
  struct stat st {};
  const struct timespec stamp = stamp_of(content);
  return ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         st.st_mtim.tv_sec == stamp.tv_sec && st.st_mtim.tv_nsec == stamp.tv_nsec;
}

// What a snapshot records of the regular file `name` in folder `fd`, at `path`. After a routine,
// a file where no file was planted is only "new": the rules ask where a routine wrote such a
// file, never what it holds.
std::string file_record(int fd, const char* name, const std::string& path, const Look& look) {
  if (look.planted == nullptr) return "file:" + fingerprint_at(fd, name);
  auto was = look.planted->find(path);
  if (was == look.planted->end() || was->second.rfind("file:", 0) != 0) return "file:new";
  if (!look.read_stamped && bears_stamp(fd, name, was->second)) return was->second;
  return "file:" + fingerprint_at(fd, name);
}

void snapshot_folder(int fd, const std::string& rel, Disk& disk, const Look& look) {
  each_entry(fd, [&](const char* name, unsigned char type) {
    const std::string path = rel.empty() ? std::string(name) : rel + "/" + name;
    if (type == DT_LNK) {
      disk.files[path] = link_at(fd, name);
    } else if (type == DT_REG) {
      disk.files[path] = file_record(fd, name, path, look);
    } else if (type == DT_DIR && path != "drives") {
      const int sub = open_folder_at(fd, name);
      if (sub < 0) fail("cannot read the folder " + path);
      disk.folders.insert(path);
      snapshot_folder(sub, path, disk, look);
      ::close(sub);
    }
  });
}

}  // namespace

Disk snapshot(const TempDrives& d, const Look& look) {
  Disk disk;
  const int root = ::open(d.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) fail("cannot read the drives");
  snapshot_folder(root, "", disk, look);
  ::close(root);
  return disk;
}

// ---- The drives of each set of letters, made once per process and kept between inputs ----

void flatten(const Disk& disk, std::string& out) {
  out.clear();
  for (const auto& [path, content] : disk.files) {
    out += 'f';
    out.append(path.c_str(), path.size() + 1);
    out.append(content.c_str(), content.size() + 1);
  }
  for (const std::string& folder : disk.folders) {
    out += 'd';
    out.append(folder.c_str(), folder.size() + 1);
  }
}

namespace {

Disk unflatten(std::string_view flat) {
  Disk disk;
  auto next = [&] {
    const std::size_t end = flat.find('\0');
    const std::string field(flat.substr(0, end));
    flat.remove_prefix(end + 1);
    return field;
  };
  while (!flat.empty()) {
    const char kind = flat.front();
    flat.remove_prefix(1);
    std::string path = next();
    if (kind == 'f') disk.files.emplace(std::move(path), next());
    else disk.folders.insert(std::move(path));
  }
  return disk;
}

// The places live until the process ends, when their folders go: their destructor would reset a
// run state that may be gone by then.
using Worlds = std::map<std::string, Place, std::less<>>;

Worlds& worlds() {
  static auto* all = new Worlds;
  return *all;
}

void remove_worlds() {
  std::error_code ec;
  for (const auto& [letters, place] : worlds())
    if (place.drives != nullptr) fs::remove_all(place.drives->root(), ec);
}

}  // namespace

Disk empty_disk(const TempDrives& d, std::string_view letters) {
  Disk disk;
  for (char c : letters) disk.folders.insert(d.host(c).substr(d.root().size() + 1));
  return disk;
}

bool remove_path(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = remove_contents(fd);
  ::close(fd);
  return ::rmdir(path.c_str()) == 0 && ok;
}

namespace {

// Takes away what the last routine made or changed; `kept` is what then remains of the last
// planting. False when something could not be removed.
bool undo_routine(const Place& p, Disk& kept) {
  const Disk planted = unflatten(p.planted);
  const Disk left = unflatten(p.left);
  const std::string root = p.drives->root() + "/";
  bool ok = true;
  for (const auto& [path, content] : left.files) {
    auto was = planted.files.find(path);
    if (was != planted.files.end() && was->second == content) kept.files.insert(*was);
    else ok = remove_path(root + path) && ok;
  }
  // A folder the routine made goes with all it holds; a planted file never lies in one.
  for (const std::string& folder : left.folders) {
    if (planted.folders.count(folder) != 0) kept.folders.insert(folder);
    else ok = remove_path(root + folder) && ok;
  }
  return ok;
}

}  // namespace

Place& place_for(std::string_view letters, Disk& holds) {
  static const std::string parent = drives_parent();
  static const bool removed_at_exit = std::atexit(remove_worlds) == 0;
  (void)removed_at_exit;
  Place& p = worlds()[std::string(letters)];
  holds = {};
  if (p.drives == nullptr || !p.known || !undo_routine(p, holds)) {
    if (p.drives == nullptr || !empty_drives(*p.drives, letters)) {
      p.drives.reset();
      p.drives = std::make_unique<TempDrives>(letters, parent);
    }
    holds = empty_disk(*p.drives, letters);
  }
  // Known again once the snapshot after the routine is taken.
  p.known = false;
  // A fresh table as the routines see it: drive C current, no current folders. The same table
  // keeps its resolved roots.
  if (platform::drive_table_dir() == p.drives->table()) platform::reset_drive_state();
  else platform::use_drive_table(p.drives->table());
  return p;
}

}  // namespace fuzz
