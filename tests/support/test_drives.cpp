// Temporary drive tables for the tests.
#include "tests/support/test_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "backup/backup_state.h"
#include "backup/set_format.h"
#include "installer/program_files.h"
#include "platform/drives.h"
#include "platform/fault.h"
#include "platform/filesys.h"
#include "platform/folder_entries.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "platform/system.h"
#include "runtime/bytes.h"
#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/program.h"
#include "runtime/run_state.h"
#include "runtime/viewer_state.h"

namespace fs = std::filesystem;

// Builds a folder per drive under one temporary root, and a table folder with a link to each. The
// table folder must exist before add_drive puts links into it.
TempDrives::TempDrives(std::string_view letters, const std::string& parent) {
  const fs::path base = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
  std::string tmpl = (base / "telmor-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so tmpl must be a writable string and holds the
  // real path afterwards.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  table_ = root_ + "/drives";
  fs::create_directories(table_);
  for (char c : letters) add_drive(c);
  platform::use_drive_table(table_);
  reset_everything();
}

TempDrives::~TempDrives() {
  reset_everything();
  std::error_code ec;
  // The error code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

// The case of the letter does not matter: both 'C' and 'c' make the folder drive_c and the link
// "c:". A second call for the same letter throws, because the link already exists.
void TempDrives::add_drive(char drive) {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
  std::string dir = root_ + "/drive_" + lower;
  fs::create_directories(dir);
  fs::create_symlink(dir, table_ + "/" + lower + ":");
}

// Only builds the path and checks nothing on disk. An empty rel gives the drive's folder without a
// trailing slash.
std::string TempDrives::host(char drive, std::string_view rel) const {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
  std::string p = root_ + "/drive_" + lower;
  if (!rel.empty()) p += "/" + std::string(rel);
  return p;
}

void TempDrives::write(char drive, std::string_view rel, std::string_view bytes) const {
  write_host_file(host(drive, rel), bytes);
}

// A file that cannot be opened reads as empty, just like an empty file; exists tells the two
// apart.
std::string TempDrives::read(char drive, std::string_view rel) const {
  std::string bytes;
  const int fd = ::open(host(drive, rel).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[16384];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

bool TempDrives::exists(char drive, std::string_view rel) const {
  std::error_code ec;
  // Looks at the entry itself without following a link, so a link whose target is gone still
  // exists.
  return fs::exists(fs::symlink_status(host(drive, rel), ec));
}

void TempDrives::mkdir(char drive, std::string_view rel) const {
  fs::create_directories(host(drive, rel));
}

// Tries the nearest folder first and climbs only when its own parent is missing. For "/r/a/b/f"
// with only /r present, mkdir of /r/a/b fails with ENOENT, the call for "/r/a/b" makes /r/a, and
// the second mkdir makes /r/a/b. A folder that is already there counts as made.
bool make_parent_folders(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  const std::string parent = path.substr(0, slash);
  if (::mkdir(parent.c_str(), 0755) == 0 || errno == EEXIST) return true;
  return errno == ENOENT && make_parent_folders(parent) &&
         (::mkdir(parent.c_str(), 0755) == 0 || errno == EEXIST);
}

// The folders are made only when the file cannot be: the fuzz targets write a world for every
// input, and a stream and a walk up the folders per file cost more than the routine under test.
void write_host_file(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ENOENT && make_parent_folders(path))
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // write may take fewer bytes than asked, so the rest is sent from where it stopped.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Closes the files the program holds open between operations. The I/O result is cleared last, so
// that whatever the closing leaves there does not reach the next run.
void close_kept_files() {
  close_catalogue();
  close_backup_files();
  if (viewer_state().list_file.is_open()) platform::close(viewer_state().list_file);
  platform::release_folder_locks();
  platform::clear_io_result();
}

// All bytes after the number are zero. The number is stored low byte first: 258 gives 02 01 00 00.
void put_sequence(const TempDrives& drives, int32_t last, char drive) {
  std::string raw(sequence_record_size, '\0');
  put_i32le(reinterpret_cast<uint8_t*>(raw.data()), last);
  drives.write(drive, "WTELMORD/ss.dat", raw);
}

namespace {

std::string engine_catalogue() {
  const std::vector<std::pair<char, std::vector<uint16_t>>> numbers = {
      {'E', {9403, 9404, 9406, 9602, 9603}},
      {'F', {9910}},
      {'H', {942, 962}},
      {'I', {32, 9403, 9404, 9405, 9406, 9407, 9408, 9409, 9410, 9414, 9415, 9910}},
      {'K', {1}},
      {'T', {9510, 9601, 9602, 9603, 9604, 9608, 9609, 9610, 9802, 9901, 9904, 9907, 9929}},
      {'U', {2300, 2301}},
  };
  // Each text is made from its own kind and number, so a test can tell from a message which record
  // was used: kind E with 9403 gives "E9403 <$$$>".
  std::vector<CatalogueRecord> records;
  for (const auto& [kind, list] : numbers)
    for (uint16_t n : list) records.push_back({kind, n, std::string(1, kind) + std::to_string(n) + " <$$$>"});
  return encode_catalogue(records);
}

}  // namespace

std::string_view engine_catalogue_text() {
  // Encoded at the first call and kept to the process end, so the returned view stays valid.
  static const std::string bytes = engine_catalogue();
  return bytes;
}

bool open_engine_catalogue(const TempDrives& drives, char drive) {
  drives.write(drive, "WTELMORD/TDB/text.txt", engine_catalogue_text());
  open_catalogue(std::string(1, drive) + ":\\WTELMORD\\TDB");
  return catalogue_state().catalogue_ok;
}

// Every entry name in /proc/self/fd is a descriptor number. The listing needs a descriptor of its
// own, which is taken out again because it is closed before the set is returned.
std::set<int> open_descriptors() {
  std::set<int> fds;
  const int dir = platform::open_folder_entries("/proc/self/fd");
  if (dir < 0) return fds;
  platform::each_folder_entry(dir, [&](const char* name, unsigned char) { fds.insert(std::atoi(name)); });
  fds.erase(dir);
  ::close(dir);
  return fds;
}

// Closes the kept files first, so they are not taken for files left open. With 0, 1, 2 before and
// 0, 1, 2, 5 now, the result is 5. Closing what is returned is up to the caller.
std::vector<int> files_opened_since(const std::set<int>& before) {
  close_kept_files();
  std::vector<int> left;
  for (int fd : open_descriptors())
    if (before.count(fd) == 0) left.push_back(fd);
  return left;
}

// Leaves the catalogue and the platform state alone, so a test can start another run on the same
// drives; reset_everything covers those as well.
void reset_run() {
  reset_replace_state();
  reset_run_state();
  reset_backup_state();
  reset_viewer_state();
}

void reset_everything() {
  reset_replace_state();
  reset_run_state();
  reset_backup_state();
  reset_viewer_state();
  reset_catalogue_state();
  platform::reset_drive_state();
  platform::reset_system_state();
  platform::reset_file_state();
}
