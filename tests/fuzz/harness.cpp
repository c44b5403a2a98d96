// One input's world of the fuzz targets and the rules they check after each routine.
#include "tests/fuzz/harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

#include "platform/drives.h"
#include "platform/system.h"
#include "runtime/catalogue.h"
#include "tests/fuzz/fuzz_ui.h"
#include "tests/fuzz/targets.h"

namespace fuzz {

bool last_whole = false;

namespace {

FuzzUi& fuzz_ui() {
  static FuzzUi instance;
  return instance;
}

// A plain prefix test on the text: "c/A" also covers "c/AB", while "c/A/" covers only what lies
// inside that folder.
bool under(const std::string& path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& f) { return path.rfind(f, 0) == 0; });
}

}  // namespace

// The members are initialised in the order the header declares them: the descriptors are listed
// before place_for runs, and holds exists before place_for fills it.
World::World(std::string_view letters) : place(place_for(letters, holds)), drives(*place.drives) {
  // The drives' own folders count as planted from the start; otherwise before() would remove them
  // as leftovers.
  planted.folders = empty_disk(drives, letters).folders;
  // An exit becomes an exception, which unwinds to ends_program instead of ending the fuzzing
  // process.
  platform::set_exit_hook([](int status, bool handlers) { throw ProgramExit{status, handlers}; });
  reset_everything();
  fuzz_ui().reset();
  fuzz_ui().install();
  // Tones are written down, not sounded: without a sound device each is a pause of its length.
  static std::vector<std::pair<int, int>> tones;
  tones.clear();
  platform::record_tones(&tones);
}

std::vector<int> World::files_left_open() {
  close_kept_files();
  return files_opened_since(descriptors_before);
}

std::string World::tree_path(char drive, std::string_view rel) const {
  // The extra 1 drops the slash after the root: with root "/r", the host path "/r/c/X" becomes
  // "c/X".
  return drives.host(drive, rel).substr(drives.root().size() + 1);
}

void World::plant_folders_of(const std::string& path) {
  // For "c/A/B.txt" this records "c" and "c/A"; the last part has no slash after it and is left
  // out.
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    planted.folders.insert(path.substr(0, slash));
}

// The record in planted is made in every case; the result only tells the caller whether the disk
// still needs writing.
bool World::planted_already(const std::string& path, std::string content) {
  plant_folders_of(path);
  auto there = holds.files.find(path);
  const bool same = there != holds.files.end() && there->second == content;
  planted.files[path] = std::move(content);
  if (same || there == holds.files.end()) return same;
  if (!remove_path(drives.root() + "/" + path)) fail("cannot clear " + path);
  // Once its file is gone the entry must go too: a later planting of the old content at this path
  // would otherwise be taken as already on disk.
  holds.files.erase(there);
  return false;
}

void World::put(char drive, std::string_view rel, std::string_view bytes) {
  put_at(tree_path(drive, rel), bytes);
}

void World::put_at(const std::string& path, std::string_view bytes) {
  // The same form a snapshot records, so planted, holds and the snapshots compare as plain
  // strings.
  const std::string content = "file:" + fingerprint(bytes);
  if (planted_already(path, content)) return;
  const std::string host = drives.root() + "/" + path;
  write_host_file(host, bytes);
  // The modification time is derived from the content, and a later snapshot that finds it
  // unchanged takes the planted record without reading the file. It is set after the write, which
  // would itself move the time; the access time is left alone.
  const struct timespec times[2] = {{0, UTIME_OMIT}, stamp_of(content)};
  ::utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void World::link(const std::string& target, char drive, std::string_view rel) {
  if (planted_already(tree_path(drive, rel), "link:" + target)) return;
  const std::string at = drives.host(drive, rel);
  // Only a missing parent folder (ENOENT) earns a second try, after the parents are made.
  if (::symlink(target.c_str(), at.c_str()) != 0 &&
      (errno != ENOENT || !make_parent_folders(at) || ::symlink(target.c_str(), at.c_str()) != 0))
    fail("cannot plant the link " + at);
}

void World::mkdir(char drive, std::string_view rel) {
  const std::string path = tree_path(drive, rel);
  plant_folders_of(path);
  planted.folders.insert(path);
  if (holds.folders.count(path) == 0) drives.mkdir(drive, rel);
}

// Call it after the last planting and before the routine. A leftover folder sorts ahead of what
// lies inside it and takes its contents along; remove_path then accepts the missing inner paths.
const Tree& World::before() {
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

// The first snapshot trusts the stamps; on the 1st, 17th and 33rd call a second one reads the
// stamped files too and must agree with it.
Tree World::after() {
  static unsigned inputs = 0;
  Disk now = snapshot(drives, {&planted.files, false});
  if (inputs++ % 16 == 0 && !(snapshot(drives, {&planted.files, true}) == now))
    fail("a file changed and kept the time it was planted with");
  // The next place_for compares these two records to undo only what the routine changed. An input
  // that ends before known is set makes it empty the drives instead.
  flatten(now, place.left);
  flatten(planted, place.planted);
  place.known = true;
  return std::move(now.files);
}

World::~World() {
  // A routine that ends the program leaves its files to the process end; here the next input
  // follows, so they are closed lest the descriptors run out.
  for (int fd : files_left_open()) ::close(fd);
  reset_everything();
  ProgramUi::uninstall();
  platform::record_tones(nullptr);
}

void check_files_closed(World& w, const char* routine, bool ended) {
  if (ended) return;
  const std::vector<int> left = w.files_left_open();
  if (!left.empty())
    fail(std::string(routine) + " left " + std::to_string(left.size()) + " files open");
}

bool ends_program(const std::function<void()>& routine) {
  try {
    // Only ProgramExit is caught; other exceptions, such as a broken rule thrown by the replay
    // test's hook, pass through.
    routine();
  } catch (const ProgramExit&) {
    return true;
  }
  return false;
}

std::string_view as_text(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The first pass finds new and altered files, the second those that went away. Contents are
// compared, so a file rewritten with the same bytes is no change.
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

void plant_links(World& w, char drive, const std::vector<std::string>& to_victim,
                 const std::vector<std::string>& dangling) {
  const std::string outside = w.drives.root() + "/outside";
  w.put_at("outside/victim", "victim");
  for (const auto& rel : to_victim) w.link(outside + "/victim", drive, rel);
  // Nothing is planted at "outside/created", so a routine that writes through such a link makes a
  // new file there, which changes_only_under reports unless its folders cover that path.
  for (const auto& rel : dangling) w.link(outside + "/created", drive, rel);
}

void put_catalogue(World& w, char drive) {
  w.put(drive, "WTELMORD/TDB/text.txt", engine_catalogue_text());
  open_catalogue(std::string(1, drive) + ":\\WTELMORD\\TDB");
  if (!catalogue_state().catalogue_ok) fail("the fixture catalogue does not open");
}

int64_t dos_file_size(const std::string& dos_path) {
  const platform::Resolved r = platform::resolve_path(dos_path);
  struct stat st {};
  // stat follows links, so a link to a file gives the size of its target; a folder or an
  // unresolved path gives -1.
  if (r.code != 0 || ::stat(r.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

std::string upper(std::string s) {
  // Without the cast to unsigned char, a byte above 127 could reach toupper as a negative value,
  // which is undefined.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace fuzz

bool fuzz_last_input_whole() { return fuzz::last_whole; }
