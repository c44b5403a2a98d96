// telmor-medium backup / restore / sets / verify: writes a backup set of a data folder with the
// program's own backup engine, reads one back with its restore engine, lists the sets of a backup
// folder, and checks a set without writing.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "backup/backup_engine.h"
#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/choose_set.h"
#include "backup/set_format.h"
#include "platform/drives.h"
#include "platform/kept_files.h"
#include "platform/record_file.h"
#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/program.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "tools/command.h"
#include "tools/host_files.h"
#include "tools/kept_sets.h"
#include "tools/medium_sums.h"
#include "tools/scratch.h"
#include "tools/tool_drives.h"

namespace fs = std::filesystem;

namespace {

constexpr long max_set_number = 9999;

// The folder that the DOS path "\WTELMORD\TMR" names below `drive_root`, letter case ignored.
fs::path find_data_folder(const fs::path& drive_root) {
  const fs::path found = find_ignoring_case(drive_root, data_dir);
  std::error_code ec;
  return !found.empty() && fs::is_directory(found, ec) ? fs::absolute(found) : fs::path();
}

// Empty when `path` is a folder, else what is wrong with it.
std::string folder_problem(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) return path + ": no such folder";
  if (!fs::is_directory(st)) return path + " is not a folder";
  return {};
}

// The files of each set in a backup folder: number -> names ("TMR00000.001", ...).
std::map<long, std::vector<std::string>> sets_in(const fs::path& folder) {
  std::map<long, std::vector<std::string>> sets;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const std::string upper = upper_ascii(name);
    if (upper.size() != 12 || upper.compare(0, 3, std::string(short_name)) != 0 || upper[8] != '.')
      continue;
    if (auto n = parse_number(upper.substr(3, 5), 99999)) sets[*n].push_back(name);
  }
  for (auto& [n, names] : sets) std::sort(names.begin(), names.end());
  return sets;
}

// The set file beside `base` with the extension in any letter case, as the program finds it.
fs::path set_file(const fs::path& base, const std::string& ext) {
  const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
  const std::string found = platform::match_entry(folder.string(), base.filename().string() + ext);
  return found.empty() ? fs::path() : folder / found;
}

// Runs the program's backup from drive C: onto `medium_drive`; true when a set was written.
bool run_engine(char medium_drive) {
  reset_run_state();
  rs().data_drive = "C:";
  run_backup_window(0, true, false, medium_drive);
  remove_list_files();
  return rs().run_ok == 1;
}

// The application's own backup of a drive: its data folder into its backup folder, numbered by
// its sequence file \WTELMORD\ss.dat.
int backup_in_place(const std::string& drive_root) {
  if (std::string why = folder_problem(drive_root); !why.empty()) return refuse("backup", why);
  if (find_data_folder(drive_root).empty())
    return refuse("backup", drive_root + " holds no folder WTELMORD\\TMR");
  if (std::string why = lock_for_writing(find_ignoring_case(drive_root, install_dir)); !why.empty())
    return refuse("backup", why);
  const fs::path found = find_ignoring_case(drive_root, backup_dir);
  const fs::path sets = found.empty() ? fs::path(drive_root) / std::string(backup_dir.substr(1)) : found;
  if (!scratch_put_back_sets(sets)) return refuse("backup", "cannot watch the backup folder");
  ToolDrives drives;
  if (!drives.open() || !drives.set_drive('c', drive_root))
    return refuse("backup", "cannot prepare the drives for " + drive_root);
  drives.open_messages(drive_root);
  const bool written = run_engine('C');
  scratch_sets_settled(sets);
  if (!written) return refuse("backup", "no set was written");
  std::printf("%s written to %s\n", backup_state().set_name.str().c_str(),
              (fs::path(drive_root) / std::string(backup_dir.substr(1))).c_str());
  return 0;
}

// Drive C: is a folder of the tool's own with a sequence file naming the set before `number`;
// the caller's data files are read where they are: each file of the data-file table is opened
// without following a link and handed to the engine as the file of that name on C:, nothing
// copied. A link in the data folder is refused: a run of root would otherwise hand the folder's
// owner whatever the link names. D:'s backup folder is the caller's `out`, where the engine
// writes the set under temporary names and renames it into place.
bool prepare_copy_drives(ToolDrives& drives, const fs::path& data, const fs::path& out, long number) {
  const fs::path tmr = drives.folder("data/WTELMORD/TMR");
  const fs::path medium = drives.folder("medium");
  if (tmr.empty() || medium.empty()) return false;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data, ec)) {
    if (fs::is_symlink(fs::symlink_status(e.path(), ec))) {
      std::fprintf(stderr, "backup: %s is a symbolic link; only files themselves are backed up\n",
                   e.path().c_str());
      return false;
    }
  }
  if (ec) return false;
  uint8_t raw[sequence_record_size] = {};
  put_i32le(raw, static_cast<int32_t>(number == 0 ? 0 : number - 1));
  if (!write_host_file(tmr.parent_path() / "ss.dat", std::string(reinterpret_cast<char*>(raw), sizeof raw))
           .empty())
    return false;
  if (!drives.link(out, medium / std::string(backup_dir.substr(1))) ||
      !drives.set_drive('c', tmr.parent_path().parent_path()) || !drives.set_drive('d', medium))
    return false;
  for (const DataFileEntry& entry : data_file_table) {
    if (entry.file_name.empty()) continue;
    const std::string name = platform::match_entry(data.string(), to_utf8(entry.file_name));
    // Missing, or no file (a FIFO, a folder): the engine finds none and says what that means.
    if (name.empty() || !fs::is_regular_file(fs::symlink_status(data / name, ec))) continue;
    const std::string as = platform::resolve_path("C:" + data_file_path(entry.file_name)).host;
    if (const int code = platform::keep_file_as((data / name).string(), as); code != 0) {
      std::fprintf(stderr, "backup: %s: %s\n", (data / name).c_str(),
                   code == 5 ? "a symbolic link or not a regular file"
                             : ("code " + std::to_string(code)).c_str());
      return false;
    }
  }
  return true;
}

constexpr const char* set_extensions[] = {".W01", ".001"};

// The files of set `name` in `out` before the backup, in the order of set_extensions: the one
// of each extension the program would open (letter case ignored), or an empty path.
std::vector<fs::path> old_set_files(const fs::path& out, const std::string& name) {
  std::vector<fs::path> old;
  for (const char* ext : set_extensions) old.push_back(set_file(out / name, ext));
  return old;
}

// The engine replaced set `name` in `out`: each new file takes the name its old file had, and
// no file of that name in another letter case stays beside it.
void keep_old_names(const fs::path& out, const std::string& name, const std::vector<fs::path>& old) {
  for (std::size_t i = 0; i < old.size(); ++i) {
    const std::string wanted = name + set_extensions[i];
    const fs::path written = set_file(out / name, set_extensions[i]);
    if (written.empty()) continue;
    const fs::path target = old[i].empty() ? written : old[i];
    std::error_code ec;
    if (written != target) fs::rename(written, target, ec);
    if (ec) continue;
    for (const auto& e : fs::directory_iterator(out, ec))
      if (e.path().filename() != target.filename() && upper_ascii(e.path().filename().string()) == wanted)
        fs::remove(e.path(), ec);
  }
}

// Runs the engine into `out` under set number `number`. Its temporary files there are watched, so
// that a killed run leaves none behind.
bool write_set(const fs::path& out, long number) {
  const std::string name = make_set_name(number);
  const std::vector<fs::path> old = old_set_files(out, name);
  for (const char* ext : set_extensions)
    if (!scratch_add(out / (backup_temp_name(name) + ext))) return false;
  // Someone else's data folder is only read.
  const platform::FileMode mode = platform::file_mode();
  platform::set_file_mode(platform::FileMode::read_only);
  set_fixed_set_number(static_cast<int32_t>(number));
  const bool written = run_engine('D');
  scratch_sets_settled(out);
  set_fixed_set_number(-1);
  platform::set_file_mode(mode);
  if (written) keep_old_names(out, name, old);
  return written;
}

// The backup of data folder `data` (below `src`) into the locked folder `out` as set `number`.
int back_up_into(const std::string& src, const fs::path& data, const fs::path& out, long number) {
  if (!scratch_put_back_sets(fs::absolute(out)))
    return refuse("backup", "cannot watch " + out.string());
  ToolDrives drives;
  if (!drives.open() || !prepare_copy_drives(drives, data, fs::absolute(out), number))
    return refuse("backup", "cannot prepare the drives for " + out.string());
  drives.open_messages(src);
  if (!write_set(fs::absolute(out), number)) return refuse("backup", "no set was written");
  if (std::string why = refresh_medium_sums(out); !why.empty()) return refuse("backup", why);
  std::printf("%s written to %s\n", make_set_name(number).c_str(), out.c_str());
  return 0;
}

int cmd_backup(Args& args) {
  const bool force = take_flag(args, "--force");
  if (args.size() == 2 && !force) return backup_in_place(args[1]);
  if (args.size() < 3 || args.size() > 4) return usage_error("backup");
  const std::string& src = args[1];
  const fs::path out = args[2];
  if (std::string why = folder_problem(src); !why.empty()) return refuse("backup", why);
  const fs::path data = find_data_folder(src);
  if (data.empty()) return refuse("backup", src + " holds no folder WTELMORD\\TMR");
  std::optional<long> number;
  if (args.size() == 4) {
    number = parse_number(args[3], max_set_number);
    if (!number)
      return refuse("backup", "the set number must be written in digits and lie in 0.." +
                                  std::to_string(max_set_number) + ", not \"" + args[3] + "\"");
  }
  std::error_code ec;
  const bool out_existed = fs::exists(fs::symlink_status(out, ec));
  if (out_existed) {
    if (std::string why = folder_problem(out); !why.empty()) return refuse("backup", why);
    if (std::string why = lock_for_writing(out); !why.empty()) return refuse("backup", why);
    put_back_kept_sets_in(out);
  }
  const auto existing = sets_in(out);
  if (!number) {
    number = existing.empty() ? 0 : existing.rbegin()->first + 1;
    if (*number > max_set_number) return refuse("backup", out.string() + " holds set number " +
                                                              std::to_string(max_set_number) + " already");
  } else if (existing.count(*number) != 0 && !force) {
    return refuse("backup", out.string() + " already holds set " + make_set_name(*number) +
                                " (--force writes over it)");
  }
  fs::create_directories(out, ec);
  if (ec) return refuse("backup", "cannot make the folder " + out.string() + ": " + ec.message());
  if (!out_existed)
    if (std::string why = lock_for_writing(out); !why.empty()) return refuse("backup", why);
  const int status = back_up_into(src, data, out, *number);
  // A folder made here for the caller holds the set only.
  if (!out_existed) remove_lock_file(out);
  return status;
}

// The two files of the set that SET names: its directory file (.W01), its data file (.001) or
// its name with its folder; the extension's letter case does not matter.
struct SetFiles {
  fs::path base;  // folder and name, without extension
  fs::path dir_file, data_file;
};

SetFiles set_files(const std::string& set) {
  SetFiles f;
  f.base = set;
  const std::string ext = upper_ascii(f.base.extension().string());
  if (ext == ".001" || ext == ".W01") f.base.replace_extension();
  f.dir_file = set_file(f.base, ".W01");
  f.data_file = set_file(f.base, ".001");
  return f;
}

std::string no_such_set(const std::string& set, const SetFiles& f) {
  const std::string name = f.base.filename().string();
  return set + ": no such set (neither " + name + ".W01 nor " + name + ".001 is there)";
}

// Empty when the set would be restored whole, else what is wrong: its directory decodes, its
// data file holds every block it names, and the restore's own rules pass over every entry and
// block (check_set). `dir` receives the directory, `records` each file's record count.
std::string set_problem(const SetFiles& f, SetDirectory& dir, std::vector<int64_t>& records) {
  std::string raw;
  if (f.dir_file.empty()) return "no directory file";
  if (f.data_file.empty()) return "no data file";
  if (std::string why = read_host_file(f.dir_file, raw); !why.empty())
    return "cannot read " + f.dir_file.string() + ": " + why;
  if (raw.size() < set_directory_size) return "directory file too short";
  if (!decode_set_directory(reinterpret_cast<const uint8_t*>(raw.data()), backup_block_size, dir))
    return "directory does not describe a set";
  if (std::string why = regular_file_problem(f.data_file); !why.empty())
    return "cannot read " + f.data_file.string() + ": " + why;
  uintmax_t blocks = 0;
  for (const auto& e : dir.entries) blocks += e.block_count;
  std::error_code ec;
  const uintmax_t size = fs::file_size(f.data_file, ec);
  if (ec) return "cannot read " + f.data_file.string() + ": " + ec.message();
  if (size < blocks * backup_block_size) return "data file cut short";
  std::ifstream in(f.data_file, std::ios::binary);
  if (!in) return "cannot read " + f.data_file.string();
  auto read_block = [&in](uint8_t* block) {
    in.read(reinterpret_cast<char*>(block), backup_block_size);
    return static_cast<std::size_t>(in.gcount());
  };
  return to_utf8(check_set(dir, read_block, records));
}

// Drive D: holds a backup folder with the one set, under its own number; C: is `root`.
bool prepare_restore_drives(ToolDrives& drives, const SetFiles& set, long number, const fs::path& root) {
  const fs::path medium = drives.folder("medium");
  const fs::path backups = drives.folder("medium/" + std::string(backup_dir.substr(1)));
  if (medium.empty() || backups.empty()) return false;
  const std::string name = make_set_name(number);
  return drives.link(set.dir_file, backups / (name + ".W01")) &&
         drives.link(set.data_file, backups / (name + ".001")) && drives.set_drive('c', root) &&
         drives.set_drive('d', medium);
}

int cmd_restore(Args& args) {
  const bool force = take_flag(args, "--force");
  if (args.size() != 3) return usage_error("restore");
  const SetFiles set = set_files(args[1]);
  const fs::path root = args[2];
  if (set.dir_file.empty() && set.data_file.empty()) return refuse("restore", no_such_set(args[1], set));
  const std::string name = upper_ascii(set.base.filename().string());
  const auto number = name.size() == 8 && name.compare(0, 3, std::string(short_name)) == 0
                          ? parse_number(name.substr(3), 65535)
                          : std::nullopt;
  if (!number)
    return refuse("restore", args[1] + ": a set is named " + std::string(short_name) +
                                 " and a number of five digits up to 65535, as TMR00003");
  SetDirectory dir;
  std::vector<int64_t> records;
  if (std::string why = set_problem(set, dir, records); !why.empty())
    return refuse("restore", set.base.filename().string() + " is damaged: " + why);

  std::error_code ec;
  const bool root_existed = fs::exists(fs::symlink_status(root, ec));
  if (root_existed)
    if (std::string why = folder_problem(args[2]); !why.empty()) return refuse("restore", why);
  // The installation's lock, in its folder WTELMORD as the setup takes it.
  const fs::path found = root_existed ? find_ignoring_case(root, install_dir) : fs::path();
  const fs::path install = found.empty() ? root / std::string(install_dir.substr(1)) : found;
  if (!found.empty())
    if (std::string why = lock_for_writing(install); !why.empty()) return refuse("restore", why);
  fs::path data = found.empty() ? fs::path() : find_data_folder(root);
  if (!data.empty() && !force && !fs::is_empty(data, ec))
    return refuse("restore", args[2] + "'s folder WTELMORD\\TMR holds files already (--force writes "
                                       "the set over them)");
  // The first folder the run makes goes again, with what is in it, when no set was restored.
  fs::path made;
  std::error_code make_ec;
  if (data.empty()) {
    data = install / "TMR";
    for (const fs::path& p : {root, install, data})
      if (made.empty() && !fs::exists(fs::symlink_status(p, ec))) made = fs::absolute(p);
    if (!made.empty() && !scratch_add(made)) return refuse("restore", "cannot watch the folders it makes");
    fs::create_directories(data, make_ec);
  }
  auto failed = [&](const std::string& why) {
    if (!made.empty()) {
      std::error_code ignored;
      fs::remove_all(made, ignored);
      scratch_drop(made);
    }
    return refuse("restore", why);
  };
  if (make_ec) return failed("cannot make the folder " + data.string() + ": " + make_ec.message());
  if (found.empty()) {
    // A run that made the folder at the same moment may hold it now: what is there is its.
    if (std::string why = lock_for_writing(install); !why.empty()) {
      scratch_drop(made);
      return refuse("restore", why);
    }
  }
  ToolDrives drives;
  if (!drives.open() || !prepare_restore_drives(drives, set, *number, fs::absolute(root)))
    return failed("cannot prepare the drives for " + args[2]);
  drives.open_messages(root);
  reset_run_state();
  rs().data_drive = "C:";
  rs().restore_unattended = 1;
  run_backup_window(0, false, false, 'D');
  // The set choice's list file; the program deletes it at its end.
  remove_list_files();
  if (rs().run_ok != 1) return failed(make_set_name(*number) + " was not restored");
  if (!made.empty()) scratch_drop(made);
  std::printf("%s restored into %s\n", make_set_name(*number).c_str(), fs::absolute(data).c_str());
  return 0;
}

int cmd_sets(Args& args) {
  if (args.size() != 2) return usage_error("sets");
  const fs::path folder = args[1];
  if (std::string why = folder_problem(args[1]); !why.empty()) return refuse("sets", why);
  ToolDrives drives;
  const fs::path medium = drives.open() ? drives.folder("medium") : fs::path();
  if (medium.empty() || !drives.link(folder, medium / std::string(backup_dir.substr(1))) ||
      !drives.set_drive('d', medium))
    return refuse("sets", "cannot prepare the drives for " + args[1]);
  drives.open_messages({});
  const auto files_of = sets_in(folder);
  const auto sets = find_backup_sets('D');
  if (sets.empty()) {
    std::printf("%s holds no backup set\n", args[1].c_str());
    return 0;
  }
  std::printf("%5s  %-19s  %-27s  %s\n", "set", "written", "files", "contents");
  for (const auto& set : sets) {
    std::string raw, contents;
    const fs::path dir_file = set_file(folder / make_set_name(set.number), ".W01");
    SetDirectory dir;
    if (dir_file.empty() || !read_host_file(dir_file, raw).empty() || raw.size() < set_directory_size) {
      contents = "directory missing";
    } else if (!decode_set_directory(reinterpret_cast<const uint8_t*>(raw.data()),
                                     backup_block_size, dir)) {
      contents = "directory damaged";
    } else {
      contents = std::to_string(dir.file_count) + " files";
      for (const auto& e : dir.entries) contents += " " + to_utf8(plain_data_file_name(e.path));
    }
    std::string files;
    if (auto it = files_of.find(set.number); it != files_of.end())
      for (const auto& name : it->second) files += (files.empty() ? "" : " ") + name;
    std::printf("%5u  %-19s  %-27s  %s\n", set.number, to_utf8(set.date_text).c_str(), files.c_str(),
                contents.c_str());
  }
  return 0;
}

int cmd_verify(Args& args) {
  if (args.size() != 2) return usage_error("verify");
  const SetFiles set = set_files(args[1]);
  if (set.dir_file.empty() && set.data_file.empty()) return refuse("verify", no_such_set(args[1], set));
  const std::string name = set.base.filename().string();
  SetDirectory dir;
  std::vector<int64_t> records;
  if (std::string why = set_problem(set, dir, records); !why.empty()) {
    std::printf("%s: damaged: %s\n", name.c_str(), why.c_str());
    return 1;
  }
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    const SetEntry& e = dir.entries[i];
    std::printf("  %-28s record size %5u  blocks %5u  records %lld\n", to_utf8(e.path).c_str(),
                e.record_size, e.block_count, static_cast<long long>(records[i]));
  }
  std::printf("%s: whole, %u files\n", name.c_str(), dir.file_count);
  return 0;
}

const CommandRegistrar backup_command(
    "backup", "DRIVE_ROOT | backup [--force] DATA_DRIVE_ROOT OUT_DIR [NUMBER]",
    "With DRIVE_ROOT alone: the application's own backup of that drive, from WTELMORD\\TMR into\n"
    "its WSICH-TELMORD, numbered by its sequence file WTELMORD\\ss.dat.\n"
    "With OUT_DIR: a set of DATA_DRIVE_ROOT's WTELMORD\\TMR written into OUT_DIR, which is read\n"
    "only. NUMBER (digits, 0..9999) names the set; without it the set after the highest one in\n"
    "OUT_DIR (or 0) is written. A NUMBER whose set OUT_DIR holds already is refused unless\n"
    "--force is given.",
    "backup /media/stick/data backups 3", "--force", cmd_backup);
const CommandRegistrar restore_command(
    "restore", "[--force] SET DRIVE_ROOT",
    "Reads the backup set SET back into DRIVE_ROOT's WTELMORD\\TMR with the application's own\n"
    "restore, without windows. SET is named as for verify; it is checked before anything is\n"
    "written. DRIVE_ROOT and its folders are made when missing and removed again when the restore\n"
    "fails. A data folder that holds files already is refused unless --force is given; the set's\n"
    "files are then written over the ones of the same name.",
    "restore backups/TMR00003 /media/stick/data", "--force", cmd_restore);
const CommandRegistrar sets_command(
    "sets", "DIR",
    "Lists the backup sets in DIR, oldest first: number, time written, the set's files and the\n"
    "data files it holds.",
    "sets backups", nullptr, cmd_sets);
const CommandRegistrar verify_command(
    "verify", "SET",
    "Checks a backup set without writing anything. SET is the set's directory file (TMR00003.W01),\n"
    "its data file (TMR00003.001) or the set's name with its folder (backups/TMR00003).",
    "verify backups/TMR00003", nullptr, cmd_verify);

}  // namespace
