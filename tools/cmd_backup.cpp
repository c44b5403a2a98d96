// telmor-medium backup / sets / verify: writes a backup set of a data folder with the program's
// own backup engine, lists the sets of a backup folder, and checks a set without writing.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "backup/backup_window.h"
#include "backup/choose_set.h"
#include "backup/set_format.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "tools/batch_ui.h"
#include "tools/command.h"
#include "tools/host_files.h"

namespace fs = std::filesystem;

namespace {

// A drive table of the tool's own in a temporary folder: C: holds the data folder (linked to
// the caller's) and a sequence file of the tool's, D: is the medium whose backup folder is linked
// to the caller's output folder. The caller's folders are never replaced, only written into.
class ToolDrives {
 public:
  bool open(const fs::path& data_tmr, const fs::path& backup_folder) {
    std::string tmpl = (fs::temp_directory_path() / "telmor-medium-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return false;
    root_ = tmpl;
    std::error_code ec;
    fs::create_directories(root_ / "drives", ec);
    fs::create_directories(root_ / "data" / "WTELMORD", ec);
    fs::create_directories(root_ / "medium", ec);
    if (!data_tmr.empty()) fs::create_directory_symlink(data_tmr, root_ / "data" / "WTELMORD" / "TMR", ec);
    if (!ec) fs::create_directory_symlink(backup_folder, root_ / "medium" / "WSICH-TELMORD", ec);
    if (!ec) fs::create_directory_symlink(root_ / "data", root_ / "drives" / "c:", ec);
    if (!ec) fs::create_directory_symlink(root_ / "medium", root_ / "drives" / "d:", ec);
    if (ec) return false;
    platform::use_drive_table((root_ / "drives").string());
    return true;
  }
  void write_sequence(int32_t last_number) const {
    uint8_t raw[sequence_record_size] = {};
    put_i32le(raw, last_number);
    std::ofstream out(root_ / "data" / "WTELMORD" / "ss.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  ~ToolDrives() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);  // removes the links, not what they name
  }

 private:
  fs::path root_;
};

// The folder that the DOS path "\WTELMORD\TMR" names below `drive_root`, letter case ignored.
fs::path find_data_folder(const fs::path& drive_root) {
  fs::path at = drive_root;
  for (const char* part : {"WTELMORD", "TMR"}) {
    fs::path found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(at, ec))
      if (upper_ascii(e.path().filename().string()) == part && e.is_directory()) found = e.path();
    if (found.empty()) return {};
    at = found;
  }
  return fs::absolute(at);
}

// The set file beside `base` with the extension in any letter case.
fs::path set_file(const fs::path& base, const std::string& ext) {
  const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
  const std::string want = upper_ascii(base.filename().string() + ext);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (upper_ascii(e.path().filename().string()) == want) return e.path();
  return {};
}

// The application's own backup of a drive: its data folder into its backup folder, numbered by
// its sequence file \WTELMORD\ss.dat.
int backup_in_place(const fs::path& drive_root) {
  if (find_data_folder(drive_root).empty()) {
    std::fprintf(stderr, "backup: %s holds no folder WTELMORD\\TMR\n", drive_root.c_str());
    return 1;
  }
  std::string tmpl = (fs::temp_directory_path() / "telmor-medium-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  const fs::path table = tmpl;
  std::error_code ec;
  fs::create_directory_symlink(fs::absolute(drive_root), table / "c:", ec);
  if (ec) {
    fs::remove_all(table, ec);
    return 1;
  }
  platform::use_drive_table(table.string());
  BatchUi batch;
  set_ui(&batch);
  reset_run_state();
  rs().data_drive = "C:";
  run_backup_window(0, true, false, 'C');
  set_ui(nullptr);
  fs::remove_all(table, ec);
  if (rs().run_ok != 1) {
    std::fprintf(stderr, "backup: no set was written\n");
    return 1;
  }
  std::printf("%s written to %s\n", rs().set_name.str().c_str(), (drive_root / "WSICH-TELMORD").c_str());
  return 0;
}

int cmd_backup(int argc, char** argv) {
  if (argc == 2) return backup_in_place(argv[1]);
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: telmor-medium backup DRIVE_ROOT | DATA_DRIVE_ROOT OUT_DIR [NUMBER]\n");
    return 2;
  }
  const fs::path data = find_data_folder(argv[1]);
  if (data.empty()) {
    std::fprintf(stderr, "backup: %s holds no folder WTELMORD\\TMR\n", argv[1]);
    return 1;
  }
  const int number = argc == 4 ? std::atoi(argv[3]) : 0;
  if (number < 0 || number > 9999) {
    std::fprintf(stderr, "backup: the set number must lie in 0..9999\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(argv[2], ec);
  ToolDrives drives;
  if (ec || !drives.open(data, fs::absolute(argv[2]))) {
    std::fprintf(stderr, "backup: cannot prepare the drives for %s\n", argv[2]);
    return 1;
  }
  drives.write_sequence(number - 1);

  BatchUi batch;
  set_ui(&batch);
  reset_run_state();
  rs().data_drive = "C:";
  run_backup_window(0, true, false, 'D');
  set_ui(nullptr);
  if (rs().run_ok != 1) {
    std::fprintf(stderr, "backup: no set was written\n");
    return 1;
  }
  std::printf("%s written to %s\n", make_set_name(number).c_str(), argv[2]);
  return 0;
}

int cmd_sets(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: telmor-medium sets DIR\n");
    return 2;
  }
  ToolDrives drives;
  if (!drives.open({}, fs::absolute(argv[1]))) {
    std::fprintf(stderr, "sets: cannot read %s\n", argv[1]);
    return 1;
  }
  for (const auto& set : find_backup_sets('D')) {
    const std::string name = make_set_name(set.number);
    std::string raw;
    const fs::path dir_file = set_file(fs::path(argv[1]) / name, ".W01");
    SetDirectory dir;
    std::string files;
    if (dir_file.empty() || !read_host_file(dir_file, raw) || raw.size() < set_directory_size) {
      files = "directory missing";
    } else if (!decode_set_directory(reinterpret_cast<const uint8_t*>(raw.data()),
                                     backup_block_size, dir)) {
      files = "directory damaged";
    } else {
      files = std::to_string(dir.file_count) + " files";
      for (const auto& e : dir.entries) files += " " + to_utf8(plain_data_file_name(e.path));
    }
    std::printf("%5u  %s  %s\n", set.number, to_utf8(set.date_text).c_str(), files.c_str());
  }
  return 0;
}

int cmd_verify(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: telmor-medium verify SET\n");
    return 2;
  }
  fs::path base = argv[1];
  const std::string ext = upper_ascii(base.extension().string());
  if (ext == ".001" || ext == ".W01") base.replace_extension();
  const fs::path dir_file = set_file(base, ".W01");
  const fs::path data_file = set_file(base, ".001");
  auto damaged = [&](const std::string& why) {
    std::printf("%s: damaged: %s\n", base.filename().string().c_str(), why.c_str());
    return 1;
  };
  std::string raw;
  if (dir_file.empty() || !read_host_file(dir_file, raw)) return damaged("no directory file");
  if (raw.size() < set_directory_size) return damaged("directory file too short");
  SetDirectory dir;
  if (!decode_set_directory(reinterpret_cast<const uint8_t*>(raw.data()), backup_block_size, dir))
    return damaged("directory does not describe a set");
  std::ifstream in(data_file, std::ios::binary);
  if (data_file.empty() || !in) return damaged("no data file");

  std::vector<uint8_t> block(backup_block_size);
  std::vector<BlockItem> items;
  for (const auto& e : dir.entries) {
    long records = 0;
    for (uint16_t k = 0; k < e.block_count; ++k) {
      in.read(reinterpret_cast<char*>(block.data()), backup_block_size);
      const auto valid = static_cast<std::size_t>(in.gcount());
      if (!decode_block(block.data(), valid, e.record_size, items))
        return damaged(to_utf8(e.path) + ": block " + std::to_string(k + 1) +
                       (valid < backup_block_size ? " cut short" : " does not decode"));
      records += static_cast<long>(items.size());
    }
    std::printf("  %-28s record size %5u  blocks %5u  records %ld\n", to_utf8(e.path).c_str(),
                e.record_size, e.block_count, records);
  }
  std::printf("%s: whole, %u files\n", base.filename().string().c_str(), dir.file_count);
  return 0;
}

const CommandRegistrar backup_command(
    "backup", "backup DRIVE_ROOT | DATA_DRIVE_ROOT OUT_DIR [NUMBER]   (without OUT_DIR: into the "
              "drive's own backup folder, numbered by its sequence file)", cmd_backup);
const CommandRegistrar sets_command("sets", "sets DIR", cmd_sets);
const CommandRegistrar verify_command("verify", "verify SET", cmd_verify);

}  // namespace
