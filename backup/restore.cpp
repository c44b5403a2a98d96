// The restore engine. The set comes from a medium the user brings: its directory was checked by
// choose_backup_set, and every block is checked before a record of it is written.
#include "backup/restore.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "backup/backup_state.h"
#include "backup/progress.h"
#include "backup/choose_set.h"
#include "backup/set_format.h"
#include "platform/cp1252.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/constants.h"
#include "runtime/master_record.h"
#include "runtime/message_numbers.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"

namespace {

// Records are written in runs of up to this many bytes (at least one record, as the set's record
// sizes stay below the block size). Short runs: one block's worth.
#ifdef TELMOR_SHORT_RUNS
constexpr std::size_t write_run_bytes = max_block_size;
#else
constexpr std::size_t write_run_bytes = 256 * 1024;
#endif

// Reads the sequence file, or creates it with zeros. False when the user cancelled the prompt.
bool ensure_sequence_file() {
  RunState& s = rs();
  platform::RecordFile f;
  uint8_t record[sequence_record_size] = {};
  platform::clear_io_result();
  platform::assign(f, sequence_path, sequence_record_size);
  platform::reset(f);
  platform::read_record(f, record);
  s.io_code = platform::take_io_result();
  platform::close(f);
  platform::clear_io_result();
  if (s.io_code == 0) return true;

  if (s.restore_unattended == 0) {
    s.msg_insert = std::string(1, backup_state().medium_drive);
    show_info(info_set_numbers_new, 0, true);
    if (s.exit_key == 27) return false;
  }
  uint8_t zeros[sequence_record_size] = {};
  platform::rewrite(f);
  platform::write_record(f, zeros);
  platform::close(f);
  // An empty file (a full disk) would only be read as damaged by the next run.
  if (platform::take_io_result() != 0) platform::erase_file(sequence_path);
  platform::clear_io_result();
  return true;
}

// Writes the records of one block to `out`, as many with one write as `records` (write_run_bytes)
// holds. False on a damaged block or a write error.
bool restore_block(const uint8_t* block, std::size_t valid, platform::RecordFile& out,
                   uint16_t record_size, uint8_t* records, std::vector<BlockItem>& items) {
  if (!decode_block(block, valid, record_size, items)) return false;
  const std::size_t room = write_run_bytes / record_size;
  for (std::size_t done = 0; done < items.size();) {
    const std::size_t n = std::min(room, items.size() - done);
    for (std::size_t i = 0; i < n; ++i)
      expand_item(block, items[done + i], records + i * record_size, record_size);
    const std::size_t written = platform::write_records(out, records, n);
    rs().io_code = platform::take_io_result();
    if (rs().io_code != 0 || written != n) return false;
    for (std::size_t i = 0; i < n; ++i) show_progress(false);
    done += n;
  }
  return true;
}

// Restored files are written beside their final names and renamed into place only after the
// whole set decoded: a killed or failed restore leaves the old files. The old master file goes
// before the first file is renamed and the set's comes back last, so that a master file beside
// the data still means "restored" and never stands beside a mix of old and new files.
// A data file's temporary names: "~NAME", and "~1NAME" to "~9NAME" for when a folder or
// another entry that no restore removes stands at the first.
constexpr int temp_name_variants = 10;
std::string temp_name(const std::string& name, int variant) {
  return std::string(1, restore_temp_mark) + (variant == 0 ? "" : std::to_string(variant)) + name;
}

// Compared as the names come back from the disk: a byte that Windows-1252 leaves undefined
// was stored as "?".
std::string as_listed(const std::string& name) { return upper_ascii(cp1252(to_utf8(name))); }

// Names of the data folder in the form as_listed gives.
std::set<std::string> listed_names() {
  std::vector<std::string> names;
  platform::folder_names(data_dir, names);
  platform::clear_io_result();
  std::set<std::string> listed;
  for (const auto& name : names) listed.insert(upper_ascii(name));
  return listed;
}

// The first temporary name of `name` that nothing in the folder holds; empty when all are held.
std::string free_temp_name(const std::string& name, const std::set<std::string>& listed) {
  for (int v = 0; v < temp_name_variants; ++v)
    if (listed.count(as_listed(temp_name(name, v))) == 0) return temp_name(name, v);
  return {};
}

bool is_master_name(const std::string& name) { return upper_ascii(name) == master_file_name; }

// Temporary files that a killed restore left behind, for the set's names and the table's, in
// any letter case. One read of the folder: most of the names are not there. A folder of such a
// name is not the restore's and stays (erase_file refuses it).
void remove_temp_files(const SetDirectory& dir) {
  std::set<std::string> wanted;
  const auto want = [&](std::string_view name) {
    for (int v = 0; v < temp_name_variants; ++v) wanted.insert(as_listed(temp_name(std::string(name), v)));
  };
  for (const auto& e : dir.entries) want(plain_data_file_name(e.path));
  for (const auto& e : data_file_table)
    if (!e.file_name.empty()) want(e.file_name);
  std::vector<std::string> names;
  platform::folder_names(data_dir, names);
  for (const auto& name : names)
    if (name.front() == restore_temp_mark && wanted.count(upper_ascii(name)) != 0)
      platform::erase_file(data_file_path(name));
  platform::clear_io_result();
}

// Fills the temporary file of one entry from its blocks and flushes it; the number of records
// into `written`. False on any read, decode or write error.
bool restore_file(const SetEntry& entry, const std::string& temp, uint8_t* block, uint8_t* records,
                  std::vector<BlockItem>& items, int64_t& written) {
  RunState& s = rs();
  platform::RecordFile out;
  platform::clear_io_result();
  platform::assign(out, data_file_path(temp), entry.record_size);
  platform::rewrite_replacing_link(out);
  s.io_code = platform::take_io_result();
  if (s.io_code != 0) return false;
  written = 0;
  for (uint16_t k = 0; k < entry.block_count; ++k) {
    std::size_t got = 0;
    platform::read_record(backup_state().set_data_file, block, &got);
    s.io_code = platform::take_io_result();
    // A data file that ends early: only items that arrived whole may be used.
    std::size_t valid = backup_block_size;
    if (s.io_code == platform::read_past_end) {
      valid = got;
    } else if (s.io_code != 0) {
      platform::close(out);
      return false;
    }
    const int64_t before = platform::file_pos(out);
    if (!restore_block(block, valid, out, entry.record_size, records, items)) {
      if (s.io_code == 0) s.io_code = platform::read_past_end;
      platform::close(out);
      return false;
    }
    written += platform::file_pos(out) - before;
  }
  platform::flush(out);
  platform::close(out);
  s.io_code = platform::take_io_result();
  return s.io_code == 0;
}

// Moves the temporary files over their final names: the old master file goes first, the set's
// comes last. A set without files changes nothing, so nothing is flushed: the data folder need
// not even exist. `replaced` turns true with the first change to the data folder.
bool put_files_in_place(const std::vector<std::string>& names, const std::vector<std::string>& temps,
                        bool& replaced) {
  if (names.empty()) return true;
  RunState& s = rs();
  std::string master;
  for (const auto& name : names)
    if (is_master_name(name)) master = name;
  // A set without a master file leaves the old one in place.
  if (!master.empty()) {
    const int gone = platform::erase_file(data_file_path(master_file_name));
    if (gone != 0 && gone != platform::file_not_found) {
      s.io_code = gone;
      return false;
    }
    replaced = true;
    s.io_code = platform::sync_folder(data_dir);
    if (s.io_code != 0) return false;
  }
  std::string master_temp;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name == master) {
      master_temp = temps[i];
      continue;
    }
    s.io_code = platform::rename_file(data_file_path(temps[i]), data_file_path(name));
    if (s.io_code != 0) return false;
    replaced = true;
  }
  s.io_code = platform::sync_folder(data_dir);
  if (s.io_code != 0 || master.empty()) return s.io_code == 0;
  s.io_code = platform::rename_file(data_file_path(master_temp), data_file_path(master));
  if (s.io_code == 0) s.io_code = platform::sync_folder(data_dir);
  return s.io_code == 0;
}

// True when the data file `name` is missing or holds the bytes of the temporary file `temp`.
bool same_as_restored(const std::string& name, const std::string& temp) {
  if (!platform::file_exists(data_file_path(name))) return true;
  constexpr std::size_t chunk = 64 * 1024;
  platform::RecordFile old_file, new_file;
  platform::clear_io_result();
  platform::assign(old_file, data_file_path(name), 1);
  platform::reset(old_file);
  platform::assign(new_file, data_file_path(temp), 1);
  platform::reset(new_file);
  bool same = platform::take_io_result() == 0;
  std::vector<uint8_t> a(chunk), b(chunk);
  while (same) {
    const std::size_t got_a = platform::read_records(old_file, a.data(), chunk);
    const std::size_t got_b = platform::read_records(new_file, b.data(), chunk);
    const int code = platform::take_io_result();
    same = (code == 0 || code == platform::read_past_end) && got_a == got_b &&
           std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(got_a), b.begin());
    if (got_a < chunk) break;
  }
  platform::close(old_file);
  platform::close(new_file);
  platform::clear_io_result();
  return same;
}

// Without a person's choice only data files that the set would not change may be replaced: a
// folder that holds other records is someone's data. False, with the reason noted, otherwise.
bool only_same_data_replaced(const std::vector<std::string>& names, const std::vector<std::string>& temps) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (same_as_restored(names[i], temps[i])) continue;
    ui().note("restore of set " + num_to_str(backup_state().set_number) + " refused: " +
              data_file_path(names[i]) +
              " holds other data than the set, and no person chose to replace them");
    return false;
  }
  return true;
}

// `replaced` turns true once a data file was replaced: a failure before leaves the folder whole.
bool restore_set_files(bool& replaced) {
  BackupState& b = backup_state();
  RunState& s = rs();
  SetDirectory dir;
  if (!decode_set_directory(b.set_directory.data(), backup_block_size, dir)) return false;
  if (!set_names_problem(dir).empty()) return false;
  hourglass_on();
  remove_temp_files(dir);
  b.progress_total = dir.progress_units == 0 ? 1 : dir.progress_units;
  // Not cleared: a block is decoded only as far as it was read, and each record is filled
  // before it is written.
  const auto block = std::make_unique_for_overwrite<uint8_t[]>(max_block_size);
  const auto records = std::make_unique_for_overwrite<uint8_t[]>(write_run_bytes);
  std::vector<BlockItem> items;
  std::vector<std::string> names, temps;
  const std::set<std::string> listed = listed_names();
  for (const auto& entry : dir.entries) {
    int64_t written = 0;
    names.push_back(plain_data_file_name(entry.path));
    temps.push_back(free_temp_name(names.back(), listed));
    if (temps.back().empty()) s.io_code = platform::access_denied;
    if (temps.back().empty() ||
        !restore_file(entry, temps.back(), block.get(), records.get(), items, written) ||
        !entry_records_problem(entry, written).empty()) {
      remove_temp_files(dir);
      return false;
    }
  }
  platform::close(b.set_data_file);
  platform::clear_io_result();
  if (b.replace_only_same_data && !only_same_data_replaced(names, temps)) {
    remove_temp_files(dir);
    s.exit_key = 27;  // refused as if cancelled: nothing is deleted
    return false;
  }
  if (!put_files_in_place(names, temps, replaced)) {
    remove_temp_files(dir);
    return false;
  }
  s.run_ok = 1;
  return true;
}

void finish_restore(bool replaced) {
  BackupState& b = backup_state();
  RunState& s = rs();
  hourglass_off();
  if (s.run_ok == 1) {
    show_progress(true);
    s.msg_insert = num_to_str(b.set_number) + " von Laufwerk " + std::string(1, b.medium_drive);
    show_info(info_restore_done, 0, false);
  } else if (s.exit_key == 27) {
    show_info(info_restore_cancelled, 0, false);
    s.exit_key = 27;  // the caller learns of the cancellation, not of the message's OK
  } else {
    show_info(info_restore_failed, help_restore_failed, false);
    // Without the master file the application sees the data as incomplete. A folder in which
    // no file was replaced is whole as it was and keeps it.
    if (replaced) platform::erase_file(data_file_path(master_file_name));
  }
  if (b.set_data_file.is_open()) platform::close(b.set_data_file);
  platform::clear_io_result();
}

}  // namespace

void run_restore() {
  BackupState& b = backup_state();
  RunState& s = rs();
  // A write-protected medium must be readable: every opening for reading is read-only, and the
  // normal mode comes back on every way out.
  struct ReadOnlyForTheRun {
    ReadOnlyForTheRun() { platform::set_file_mode(platform::FileMode::read_only); }
    ~ReadOnlyForTheRun() { platform::set_file_mode(platform::FileMode::read_write); }
  } read_only;
  b.progress_total = 0;
  b.progress_count = 0;
  s.run_ok = 0;
  platform::clear_io_result();
  bool replaced = false;
  if (ensure_sequence_file()) {
    choose_backup_set();
    if (s.exit_key != 27) restore_set_files(replaced);
  }
  finish_restore(replaced);
}
