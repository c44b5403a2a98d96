// The fuzz targets: a world of temporary drives on a memory file system, planted afresh for each
// input where it differs from the last one, the real routine, then the rules.
#include "tests/fuzz/targets.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/set_format.h"
#include "conversion/data_files.h"
#include "conversion/umsetzrout.h"
#include "installer/archive_format.h"
#include "installer/extraction.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/folder_entries.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "platform/system.h"
#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/constants.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "tests/fuzz/fuzz_ui.h"
#include "tests/support/test_drives.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void abort_on_failure(const std::string& what) {
  std::fprintf(stderr, "fuzz rule broken: %s\n", what.c_str());
  std::abort();
}

FuzzFailureHook failure_hook = nullptr;
bool last_whole = false;

[[noreturn]] void fail(const std::string& what) {
  if (failure_hook != nullptr) failure_hook(what);
  abort_on_failure(what);
}

FuzzUi& fuzz_ui() {
  static FuzzUi instance;
  return instance;
}

// ---- Walking the drives without the heap: opendir's buffer and the streams' buffers, under the
// address sanitizer, cost more than the routines under test ----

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

// A fingerprint of contents: their size and a 64-bit hash.
std::string fingerprint(std::string_view bytes) {
  return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string_view>{}(bytes));
}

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

// A file on the drives, as a view that lasts until the next call.
std::string_view file_view(const TempDrives& d, char drive, const std::string& rel) {
  static std::vector<char> buffer;
  std::string_view bytes;
  read_whole(AT_FDCWD, d.host(drive, rel).c_str(), buffer, bytes);
  return bytes;
}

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

// Path below the drives' root -> "file:" and a fingerprint, or "link:" and the link's target.
using Tree = std::map<std::string, std::string>;

// What a snapshot sees: files and links, and the folders.
struct Disk {
  Tree files;
  std::set<std::string> folders;
  bool operator==(const Disk&) const = default;
};

std::string link_at(int fd, const char* name) {
  char target[4096];
  const ssize_t n = ::readlinkat(fd, name, target, sizeof target);
  return "link:" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// A planted file's modification time is a stamp of what was planted. Writing gives a file the
// time of the write, which never looks like a stamp (those lie before 2005), so a file that
// still bears the stamp of what was planted at its path holds it and need not be read. No
// routine under test sets file times.
struct timespec stamp_of(const std::string& content) {
  const std::size_t h = std::hash<std::string>{}(content);
  return {static_cast<time_t>(h >> 34), static_cast<long>((h & 0x3fffffff) % 1000000000)};
}

bool bears_stamp(int fd, const char* name, const std::string& content) {
  struct stat st {};
  const struct timespec stamp = stamp_of(content);
  return ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         st.st_mtim.tv_sec == stamp.tv_sec && st.st_mtim.tv_nsec == stamp.tv_nsec;
}

// How a snapshot after a routine looks at files, given what was planted.
struct Look {
  const Tree* planted = nullptr;  // none: every file is read
  bool read_stamped = false;      // read planted files that still bear their stamps all the same
};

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

// Paths are below the drives' root, with the links of the drive table left out: they would name
// the drives' folders a second time.
Disk snapshot(const TempDrives& d, const Look& look = {}) {
  Disk disk;
  const int root = ::open(d.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) fail("cannot read the drives");
  snapshot_folder(root, "", disk, look);
  ::close(root);
  return disk;
}

// ---- The drives of each set of letters, made once per process and kept between inputs ----

// A Disk written flat into a string: "f" path NUL content NUL for a file or link, "d" path NUL
// for a folder. A string keeps its room when it is written again, so what one input leaves for
// the next allocates nothing once the room suffices; libFuzzer would otherwise see the memory
// grow, take it for a leak and run the input a second time.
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

// One set of drives and, once a routine has run on them, what the target planted and what the
// routine left, flat. The next input undoes only the difference and writes only what it plants
// anew.
struct Place {
  std::unique_ptr<TempDrives> drives;
  bool known = false;
  std::string planted;
  std::string left;
};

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

// The drive folders alone, as `empty_drives` leaves them.
Disk empty_disk(const TempDrives& d, std::string_view letters) {
  Disk disk;
  for (char c : letters) disk.folders.insert(d.host(c).substr(d.root().size() + 1));
  return disk;
}

// Removes a file, a link or a folder with all it holds; true also when there was nothing.
bool remove_path(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = remove_contents(fd);
  ::close(fd);
  return ::rmdir(path.c_str()) == 0 && ok;
}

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

// The drives for the next input, and in `holds` what they hold: what is left of the last
// input's world when that is known, else nothing but the empty drive folders.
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

// One input's world: the drives as the target plants them, a clean run state and the
// unattended interface. What the target plants is written down as it goes; what the drives
// hold already is not written again.
struct World {
  std::set<int> descriptors_before = open_descriptors();
  Disk holds;  // what the drives hold of the last input's world
  Place& place;
  TempDrives& drives;
  Disk planted;
  explicit World(std::string_view letters) : place(place_for(letters, holds)), drives(*place.drives) {
    planted.folders = empty_disk(drives, letters).folders;
    platform::set_exit_hook([](int status, bool handlers) { throw ProgramExit{status, handlers}; });
    reset_everything();
    fuzz_ui().reset();
    fuzz_ui().install();
    // Tones are written down, not sounded: without a sound device each is a pause of its length.
    static std::vector<std::pair<int, int>> tones;
    tones.clear();
    platform::record_tones(&tones);
  }
  // Files the routine left open, those the state objects keep (the catalogue, the backup
  // engine's sequence file) closed first.
  std::vector<int> files_left_open() {
    close_kept_files();
    return files_opened_since(descriptors_before);
  }
  // Path of a file on a drive as a snapshot names it: below the drives' root.
  std::string tree_path(char drive, std::string_view rel) const {
    return drives.host(drive, rel).substr(drives.root().size() + 1);
  }
  // Writes down the folders that hold `path` (below the drives' root).
  void plant_folders_of(const std::string& path) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
      planted.folders.insert(path.substr(0, slash));
  }
  // Writes down `content` at `path` (below the drives' root) and its folders; true when the
  // drives hold it already, else whatever stands there is taken away.
  bool planted_already(const std::string& path, std::string content) {
    plant_folders_of(path);
    auto there = holds.files.find(path);
    const bool same = there != holds.files.end() && there->second == content;
    planted.files[path] = std::move(content);
    if (same || there == holds.files.end()) return same;
    if (!remove_path(drives.root() + "/" + path)) fail("cannot clear " + path);
    holds.files.erase(there);
    return false;
  }
  void put(char drive, std::string_view rel, std::string_view bytes) {
    put_at(tree_path(drive, rel), bytes);
  }
  // A file at a path below the drives' root, on a drive or not.
  void put_at(const std::string& path, std::string_view bytes) {
    const std::string content = "file:" + fingerprint(bytes);
    if (planted_already(path, content)) return;
    const std::string host = drives.root() + "/" + path;
    write_host_file(host, bytes);
    const struct timespec times[2] = {{0, UTIME_OMIT}, stamp_of(content)};
    ::utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  void link(const std::string& target, char drive, std::string_view rel) {
    if (planted_already(tree_path(drive, rel), "link:" + target)) return;
    const std::string at = drives.host(drive, rel);
    if (::symlink(target.c_str(), at.c_str()) != 0 &&
        (errno != ENOENT || !make_parent_folders(at) || ::symlink(target.c_str(), at.c_str()) != 0))
      fail("cannot plant the link " + at);
  }
  void mkdir(char drive, std::string_view rel) {
    const std::string path = tree_path(drive, rel);
    plant_folders_of(path);
    planted.folders.insert(path);
    if (holds.folders.count(path) == 0) drives.mkdir(drive, rel);
  }
  // The drives before the routine, as planted: what the last input's world held and this one
  // did not plant is taken away. Every 16th input the record is held against the disk: a write
  // that failed unseen, or a thing left behind, would hide what a routine did.
  const Tree& before() {
    static unsigned inputs = 0;
    const std::string root = drives.root() + "/";
    for (const auto& [path, content] : holds.files)
      if (planted.files.count(path) == 0 && !remove_path(root + path)) fail("cannot clear " + path);
    for (const std::string& folder : holds.folders)
      if (planted.folders.count(folder) == 0 && !remove_path(root + folder)) fail("cannot clear " + folder);
    if (inputs++ % 16 == 0 && !(snapshot(drives) == planted))
      fail("the drives do not hold what the target put on them");
    return planted.files;
  }
  // The drives after the routine, which the next input starts from. Every 16th input the files
  // that bear their stamps are read all the same.
  Tree after() {
    static unsigned inputs = 0;
    Disk now = snapshot(drives, {&planted.files, false});
    if (inputs++ % 16 == 0 && !(snapshot(drives, {&planted.files, true}) == now))
      fail("a file changed and kept the time it was planted with");
    flatten(now, place.left);
    flatten(planted, place.planted);
    place.known = true;
    return std::move(now.files);
  }
  ~World() {
    // A routine that ends the program leaves its files to the process end; here the next input
    // follows, so they are closed lest the descriptors run out.
    for (int fd : files_left_open()) ::close(fd);
    reset_everything();
    ProgramUi::uninstall();
    platform::record_tones(nullptr);
  }
};

// Each routine closes the files it opened on every road but an end of the program, whose files
// are left to the process end.
void check_files_closed(World& w, const char* routine, bool ended) {
  if (ended) return;
  const std::vector<int> left = w.files_left_open();
  if (!left.empty())
    fail(std::string(routine) + " left " + std::to_string(left.size()) + " files open");
}

// Runs a routine; true when it ended the program.
bool ends_program(const std::function<void()>& routine) {
  try {
    routine();
  } catch (const ProgramExit&) {
    return true;
  }
  return false;
}

std::string_view as_text(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

bool under(const std::string& path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& f) { return path.rfind(f, 0) == 0; });
}

// Every file that appeared, changed or went away lies inside one of `folders`.
void changes_only_under(const Tree& before, const Tree& after,
                        const std::vector<std::string>& folders, const char* routine) {
  for (const auto& [path, content] : after) {
    auto old = before.find(path);
    if ((old == before.end() || old->second != content) && !under(path, folders))
      fail(std::string(routine) + " wrote " + path);
  }
  for (const auto& [path, content] : before)
    if (after.count(path) == 0 && !under(path, folders))
      fail(std::string(routine) + " removed " + path);
}

// ---- Links planted by a hostile user: their targets lie outside every drive ----

// A file outside the drives (in the snapshot's reach, so a change to it is seen) and links to it
// and to a name that does not exist, at the given drive paths.
void plant_links(World& w, char drive, const std::vector<std::string>& to_victim,
                 const std::vector<std::string>& dangling) {
  const std::string outside = w.drives.root() + "/outside";
  w.put_at("outside/victim", "victim");
  for (const auto& rel : to_victim) w.link(outside + "/victim", drive, rel);
  for (const auto& rel : dangling) w.link(outside + "/created", drive, rel);
}

// ---- A catalogue holding every text the engines ask for ----

void put_catalogue(World& w, char drive) {
  w.put(drive, "WTELMORD/TDB/text.txt", engine_catalogue_text());
  open_catalogue(std::string(1, drive) + ":\\WTELMORD\\TDB");
  if (!catalogue_state().catalogue_ok) fail("the fixture catalogue does not open");
}

// Size in bytes of the file a DOS path names, -1 when there is none.
int64_t dos_file_size(const std::string& dos_path) {
  const platform::Resolved r = platform::resolve_path(dos_path);
  struct stat st {};
  if (r.code != 0 || ::stat(r.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void set_fuzz_failure_hook(FuzzFailureHook hook) { failure_hook = hook; }

bool fuzz_last_input_whole() { return last_whole; }

// ---- Installation archive ----

int fuzz_extract(const uint8_t* data, std::size_t size) {
  World w("CDE");
  for (const char* f : {"WTELMORD/TMR", "WTELMORD/TDB", "WTELMORD/SPOOL", "WTELMORD/BILDER"})
    w.mkdir('D', f);
  platform::set_free_space_override('D', 500000000);
  if (platform::set_current_dir("D:\\") != 0) fail("drive D is not usable");
  rs().source_dir = "E:\\";
  const std::string_view bytes = as_text(data, size);
  w.put('E', std::string(archive_directory_name), bytes.substr(0, archive_directory_size));
  w.put('E', std::string(archive_stream_name),
          size > archive_directory_size ? bytes.substr(archive_directory_size) : std::string_view());
  // Entries of the seed archives, planted as links: unpacking replaces them, never writes
  // through them.
  plant_links(w, 'D', {"WTELMORD/TDB/text.txt", "WTELMORD/BILDER/two.bin"}, {"WTELMORD/TMR/prog.txt"});

  const Tree& before = w.before();
  const bool ended = ends_program(extract_archive);
  changes_only_under(before, w.after(), {"drive_d/WTELMORD/"}, "the extraction");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the extraction", ended);

  if (last_whole) {
    if (size < archive_directory_size) fail("extraction succeeded without a whole directory");
    ArchiveDirectoryRecord record;
    std::copy(data, data + archive_directory_size, record.begin());
    const ArchiveDirectory dir = decode_archive_directory(record);
    if (dir.count > archive_max_entries) fail("extraction succeeded with an impossible count");
    for (std::size_t k = 0; k < dir.count; ++k) {
      const std::string& name = dir.entries[k].name;
      if (!name.empty() && !platform::file_exists(name))
        fail("extraction succeeded but " + name + " is missing");
    }
  }
  return 0;
}

// ---- Message catalogue ----

int fuzz_catalogue(const uint8_t* data, std::size_t size) {
  World w("C");
  last_whole = false;
  const std::string_view bytes = as_text(data, size);
  w.put('C', "WTELMORD/TDB/text.txt", bytes);
  const Tree& before = w.before();

  const CatalogueDecode file = decode_catalogue(bytes);
  std::set<uint16_t> numbers{0, 1, 32, 9603, 65535};
  for (const auto& r : file.records) {
    if (numbers.size() >= 48) break;
    numbers.insert(r.number);
  }
  auto in_file = [&](char kind, uint16_t number, const std::string& text) {
    return std::any_of(file.records.begin(), file.records.end(), [&](const CatalogueRecord& r) {
      return r.kind == kind && r.number == number && r.text == text;
    });
  };

  const bool ended = ends_program([&] {
    open_catalogue("C:\\WTELMORD\\TDB");
    const bool opened = catalogue_state().catalogue_ok;
    last_whole = opened;
    // After a failed opening the incomplete index may still find texts; they too must be the
    // file's own.
    for (char kind : std::string_view("EFHIKTUA\xC4")) {
      for (uint16_t n : numbers) {
        const std::string t = read_catalogue_record(kind, n);
        if (catalogue_state().catalogue_ok && !in_file(kind, n, t))
          fail(std::string("text ") + kind + std::to_string(n) + " is not the file's");
        if (!catalogue_state().catalogue_ok && !t.empty()) fail("a text came with a failed fetch");
      }
    }
    // The fetches of every kind, with inserts that hold the placeholder themselves.
    set_missing_text_report(show_text_box);
    catalogue_state().report_missing_texts = opened ? 1 : 0;
    for (uint16_t n : numbers) {
      rs().error_insert = std::string(70, 'e') + "$$$";
      if (error_text(n).size() > 80) fail("error text longer than 80");
      if (!rs().error_insert.empty()) fail("error insert not used up");
      if (question_text(n).size() > 164) fail("question text longer than 164");
      rs().msg_insert = "$$$" + std::string(100, 'i');
      if (info_text(n).size() > 164) fail("info text longer than 164");
      if (!rs().msg_insert.empty()) fail("message insert not used up");
      if (plain_text(n).size() > 80) fail("caption longer than 80");
      if (title_text(n).size() > 80) fail("title longer than 80");
    }
  });
  if (ended) fail("fetching texts ended the program");
  check_files_closed(w, "the catalogue", ended);
  close_catalogue();
  changes_only_under(before, w.after(), {}, "the catalogue");
  return 0;
}

// ---- Backup set ----

namespace {

// After a restore reported success: the directory is sound, and every file it names holds
// exactly the records its blocks carry (the last entry of a name wins).
void check_restored_set(std::string_view directory, std::string_view stream) {
  if (directory.size() < set_directory_size) fail("restore succeeded without a whole directory");
  SetDirectory dir;
  if (!decode_set_directory(reinterpret_cast<const uint8_t*>(directory.data()), backup_block_size,
                            dir))
    fail("restore succeeded with a damaged directory");
  std::map<std::string, std::pair<std::string, int64_t>> expected;  // upper path -> path, bytes
  std::vector<uint8_t> block(backup_block_size);
  std::size_t offset = 0;
  for (const auto& e : dir.entries) {
    int64_t records = 0;
    for (uint16_t b = 0; b < e.block_count; ++b, offset += backup_block_size) {
      std::fill(block.begin(), block.end(), 0);
      const std::size_t valid =
          offset < stream.size() ? std::min<std::size_t>(backup_block_size, stream.size() - offset) : 0;
      std::copy_n(stream.data() + std::min(offset, stream.size()), valid, block.begin());
      std::vector<BlockItem> items;
      if (!decode_block(block.data(), valid, e.record_size, items))
        fail("restore succeeded over a damaged block of " + e.path);
      records += static_cast<int64_t>(items.size());
    }
    expected[upper(e.path)] = {e.path, records * e.record_size};
  }
  for (const auto& [key, want] : expected) {
    const int64_t got = dos_file_size(want.first);
    if (got != want.second)
      fail("restored " + want.first + " holds " + std::to_string(got) + " bytes, the set " +
           std::to_string(want.second));
  }
}

}  // namespace

int fuzz_restore(const uint8_t* data, std::size_t size) {
  World w("CD");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  w.put('C', "WTELMORD/TMR/STAMM.DAT", std::string(608, 'o'));
  w.put('C', "WTELMORD/TMR/PP.DAT", std::string(1198, 'o'));
  rs().data_drive = "C:";
  rs().restore_unattended = 1;
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");
  const std::string_view bytes = as_text(data, size);
  const std::string_view directory = bytes.substr(0, set_directory_size);
  const std::string_view stream =
      size > set_directory_size ? bytes.substr(set_directory_size) : std::string_view();
  w.put('D', "WSICH-TELMORD/TMR00001.W01", directory);
  w.put('D', "WSICH-TELMORD/TMR00001.001", stream);
  plant_links(w, 'C', {"WTELMORD/TMR/TEICH.DAT", "WTELMORD/TMR/~HALLE.DAT"}, {"WTELMORD/TMR/BRUT.DAT"});

  const Tree& before = w.before();
  const bool ended = ends_program([] { run_backup_window(2300, false, false, 'D'); });
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/"}, "the restore");
  if (platform::file_mode() != platform::FileMode::read_write)
    fail("the restore left the read-only file mode behind");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the restore", ended);
  const std::string tmr = "drive_c/WTELMORD/TMR/";
  for (const auto& [path, content] : after) {
    auto old = before.find(path);
    if (path.rfind(tmr + "~", 0) == 0 && (old == before.end() || old->second != content))
      fail("the restore left its temporary file " + path);
  }
  if (last_whole) {
    check_restored_set(directory, stream);
    // The master file is there with at least one whole record: the next start reads it.
    const std::string master = d.read('C', "WTELMORD/TMR/STAMM.DAT");
    if (master.size() < stamm_record_size || master.size() % stamm_record_size != 0)
      fail("a whole restore left a master file of " + std::to_string(master.size()) + " bytes");
  } else if (!ended) {
    // A failed restore changes no data file; only the master file may go, marking the data as
    // incomplete.
    for (const auto& [path, content] : after) {
      if (path.rfind(tmr, 0) != 0 || upper(path.substr(tmr.size())) == "STAMM.DAT") continue;
      auto old = before.find(path);
      if (old == before.end() || old->second != content) fail("a failed restore changed " + path);
    }
  }
  return 0;
}

// ---- Sequence file ----

namespace {

// A small data folder: one record in every file of the table, a marker in its first byte.
void put_small_data(World& w) {
  static const auto* files = [] {
    auto* all = new std::vector<std::pair<std::string, std::string>>;
    int marker = 1;
    for (const auto& e : data_file_table) {
      if (e.file_name.empty()) continue;
      std::string record(e.record_size, '\0');
      record[0] = static_cast<char>(marker++);
      all->emplace_back("WTELMORD/TMR/" + std::string(e.file_name), std::move(record));
    }
    return all;
  }();
  for (const auto& [rel, record] : *files) w.put('C', rel, record);
}

bool is_set_file_name(const std::string& name, std::string_view extension) {
  if (name.size() != 12 || name.compare(0, 3, "TMR") != 0 || name.compare(8, 4, extension) != 0)
    return false;
  return std::all_of(name.begin() + 3, name.begin() + 8,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

int fuzz_sequence(const uint8_t* data, std::size_t size) {
  World w("CD");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  put_small_data(w);
  const std::string_view bytes = as_text(data, size);
  w.put('C', "WTELMORD/ss.dat", bytes);
  // Set 1, the number a restarted sequence reuses, is a link; set 2's directory dangles.
  plant_links(w, 'D', {"WSICH-TELMORD/TMR00001.001", "WSICH-TELMORD/TMR00001.W01"},
              {"WSICH-TELMORD/TMR00002.W01"});
  platform::set_free_space_override('D', 500000000);
  rs().data_drive = "C:";
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");

  const Tree& before = w.before();
  const bool ended = ends_program([] { run_backup_window(2301, true, false, 'D'); });
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/", "drive_d/WSICH-TELMORD/"}, "the backup");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the backup", ended);
  if (ended) return 0;

  std::vector<std::string> new_sets;
  for (const auto& [path, content] : after) {
    auto old = before.find(path);
    if (path.rfind("drive_d/", 0) == 0 && (old == before.end() || old->second != content))
      new_sets.push_back(path);
  }
  const std::string sequence = d.read('C', "WTELMORD/ss.dat");
  if (rs().run_ok != 1) {
    if (!new_sets.empty()) fail("a failed backup left " + new_sets.front());
    if (size >= static_cast<std::size_t>(sequence_record_size) && sequence != bytes)
      fail("a failed backup changed a readable sequence file");
    return 0;
  }
  // A whole set under a name the set choice can list, and the sequence moved on to a number
  // the next backup can name.
  if (new_sets.size() != 2) fail("a backup wrote " + std::to_string(new_sets.size()) + " files");
  const std::string prefix = "drive_d/WSICH-TELMORD/";
  const std::string data_name = new_sets[0].substr(std::min(prefix.size(), new_sets[0].size()));
  const std::string dir_name = new_sets[1].substr(std::min(prefix.size(), new_sets[1].size()));
  if (!is_set_file_name(data_name, ".001") || !is_set_file_name(dir_name, ".W01") ||
      data_name.compare(0, 8, dir_name, 0, 8) != 0)
    fail("the new set is named " + data_name + " and " + dir_name);
  if (sequence.size() < static_cast<std::size_t>(sequence_record_size))
    fail("the sequence file lost its record");
  const SequenceRecord after_rec = decode_sequence(reinterpret_cast<const uint8_t*>(sequence.data()));
  if (after_rec.last_number < 0 || after_rec.last_number > 9998)
    fail("the sequence file now holds " + std::to_string(after_rec.last_number));
  return 0;
}

// ---- Version conversion ----

namespace {

const YearlyLayout* const yearly_files[] = {&teich_layout, &halle_layout, &brut_layout,
                                            &futter_layout, &kalk_layout};

// The bytes of one yearly file as the input describes it; nullopt-like flag for a missing file.
bool yearly_file(std::string_view rest, int index, const YearlyLayout& layout, std::string& out) {
  if (rest.size() <= static_cast<std::size_t>(index)) return false;
  const auto control = static_cast<uint8_t>(rest[index]);
  if ((control & 0x40) != 0) return false;
  const std::string_view body = rest.size() > 5 ? rest.substr(5) : std::string_view();
  const std::size_t slice = body.size() / 5;
  const std::string_view part =
      body.substr(slice * index, index == 4 ? std::string_view::npos : slice);
  const std::size_t records = control & 31;
  std::size_t length = records * layout.record_size;
  if ((control & 0x20) != 0) length += part.size() % layout.record_size;
  out.assign(length, '\0');
  if (!part.empty())
    for (std::size_t i = 0; i < length; ++i) out[i] = part[i % part.size()];
  return true;
}

std::string tmr(std::string_view name) { return "WTELMORD/TMR/" + std::string(name); }

}  // namespace

int fuzz_conversion(const uint8_t* data, std::size_t size) {
  World w("C");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  rs().data_drive = "C:";
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");
  const std::string_view bytes = as_text(data, size);
  const std::string stamm(bytes.substr(0, stamm_record_size));
  const std::string_view after_stamm =
      size > stamm_record_size ? bytes.substr(stamm_record_size) : std::string_view();
  const std::string pp(after_stamm.substr(0, pp_record_size));
  const std::string_view rest =
      after_stamm.size() > pp_record_size ? after_stamm.substr(pp_record_size) : std::string_view();
  w.put('C', tmr(stamm_file), stamm);
  w.put('C', tmr(pp_file), pp);
  // Kept between inputs, so that their room is: a yearly file may be more than half a megabyte.
  static std::array<std::string, 5> yearly;
  for (int i = 0; i < 5; ++i) {
    if (yearly_file(rest, i, *yearly_files[i], yearly[i])) w.put('C', tmr(yearly_files[i]->file_name), yearly[i]);
    else yearly[i].clear();
  }

  const Tree& before = w.before();
  const bool ended = ends_program(run_conversion);
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/TMR/"}, "the conversion");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the conversion", ended);

  std::string old_version;
  if (stamm.size() == stamm_record_size) {
    MasterRecord m;
    std::copy(stamm.begin(), stamm.end(), m.begin());
    old_version = get_data_version(m);
  }
  const std::string stamm_now = d.read('C', tmr(stamm_file));
  if (ended) {
    // A stopped conversion must be able to run again: the version mark stays as it was.
    const std::size_t at = master_offset::data_version, n = data_version_length + 1;
    if (stamm.size() == stamm_record_size &&
        (stamm_now.size() < stamm_record_size || stamm_now.compare(at, n, stamm, at, n) != 0))
      fail("a stopped conversion changed the version mark");
    return 0;
  }
  const bool known_old = old_version == "1.1" || old_version == "1.2" || old_version == "1.3" ||
                         old_version == "2.0";
  if (rs().run_ok != 1) {
    if (before != after) fail("a refused conversion changed files");
    return 0;
  }
  if (old_version != current_data_version && !known_old)
    fail("version \"" + old_version + "\" counted as converted");
  if (stamm_now.size() < stamm_record_size) fail("stamm.dat lost its master record");
  MasterRecord now;
  std::copy_n(stamm_now.begin(), stamm_record_size, now.begin());
  if (get_data_version(now) != current_data_version) fail("converted data without the new mark");
  if (old_version == current_data_version) {
    if (before != after) fail("data at the current version were changed");
    return 0;
  }
  if (old_version == "2.0") return 0;
  // Older versions: every yearly file holds the empty years 2032 to 2042 in records 19 to 29,
  // and the years before keep their bytes.
  std::vector<uint8_t> empty(max_yearly_record_size);
  for (int i = 0; i < 5; ++i) {
    const YearlyLayout* l = yearly_files[i];
    const std::string name(l->file_name);
    const std::string_view now_bytes = file_view(d, 'C', tmr(name));
    const std::string& old_bytes = yearly[i];
    const std::size_t kept = std::min(old_bytes.size(), 19 * l->record_size);
    if (now_bytes.size() < 30 * l->record_size) fail(name + " is shorter than 30 years");
    if (now_bytes.compare(0, kept, old_bytes, 0, kept) != 0) fail(name + " lost an old year");
    for (int k = 19; k <= 29; ++k) {
      make_empty_yearly_record(empty.data(), *l, static_cast<uint16_t>(first_year + k));
      if (now_bytes.compare(k * l->record_size, l->record_size,
                            reinterpret_cast<const char*>(empty.data()), l->record_size) != 0)
        fail(name + " record " + std::to_string(k) + " is not the empty year");
    }
  }
  return 0;
}
