// Temporary drive tables for the tests.
#include "tests/support/test_drives.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "backup/backup_state.h"
#include "backup/set_format.h"
#include "platform/drives.h"
#include "platform/fault.h"
#include "platform/filesys.h"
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

TempDrives::TempDrives(std::string_view letters, const std::string& parent) {
  const fs::path base = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
  std::string tmpl = (base / "telmor-test-XXXXXX").string();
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
  fs::remove_all(root_, ec);
}

void TempDrives::add_drive(char drive) {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
  std::string dir = root_ + "/drive_" + lower;
  fs::create_directories(dir);
  fs::create_symlink(dir, table_ + "/" + lower + ":");
}

std::string TempDrives::host(char drive, std::string_view rel) const {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
  std::string p = root_ + "/drive_" + lower;
  if (!rel.empty()) p += "/" + std::string(rel);
  return p;
}

void TempDrives::write(char drive, std::string_view rel, std::string_view bytes) const {
  fs::path p = host(drive, rel);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDrives::read(char drive, std::string_view rel) const {
  std::ifstream in(host(drive, rel), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDrives::exists(char drive, std::string_view rel) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(host(drive, rel), ec));
}

void TempDrives::mkdir(char drive, std::string_view rel) const {
  fs::create_directories(host(drive, rel));
}

void close_kept_files() {
  close_catalogue();
  close_backup_files();
  if (viewer_state().list_file.is_open()) platform::close(viewer_state().list_file);
  platform::release_folder_locks();
  platform::clear_io_result();
}

void put_sequence(const TempDrives& drives, int32_t last, char drive) {
  std::string raw(sequence_record_size, '\0');
  put_i32le(reinterpret_cast<uint8_t*>(raw.data()), last);
  drives.write(drive, "WTELMORD/ss.dat", raw);
}

bool open_engine_catalogue(const TempDrives& drives, char drive) {
  const std::vector<std::pair<char, std::vector<uint16_t>>> numbers = {
      {'E', {9403, 9404, 9406, 9602, 9603}},
      {'F', {9910}},
      {'H', {942, 962}},
      {'I', {32, 9403, 9404, 9405, 9406, 9407, 9408, 9409, 9410, 9414, 9415, 9910}},
      {'K', {1}},
      {'T', {9510, 9601, 9602, 9603, 9604, 9608, 9609, 9610, 9802, 9901, 9904, 9907, 9929}},
      {'U', {2300, 2301}},
  };
  std::vector<CatalogueRecord> records;
  for (const auto& [kind, list] : numbers)
    for (uint16_t n : list) records.push_back({kind, n, std::string(1, kind) + std::to_string(n) + " <$$$>"});
  drives.write(drive, "WTELMORD/TDB/text.txt", encode_catalogue(records));
  open_catalogue(std::string(1, drive) + ":\\WTELMORD\\TDB");
  return catalogue_state().catalogue_ok;
}

std::set<int> open_descriptors() {
  std::set<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return fds;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') fds.insert(std::atoi(e->d_name));
  fds.erase(dirfd(dir));
  closedir(dir);
  return fds;
}

std::vector<int> files_opened_since(const std::set<int>& before) {
  close_kept_files();
  std::vector<int> left;
  for (int fd : open_descriptors())
    if (before.count(fd) == 0) left.push_back(fd);
  return left;
}

void reset_run() {
  reset_run_state();
  reset_backup_state();
  reset_viewer_state();
}

void reset_everything() {
  reset_run_state();
  reset_backup_state();
  reset_viewer_state();
  reset_catalogue_state();
  platform::reset_drive_state();
  platform::reset_system_state();
  platform::reset_file_state();
}
