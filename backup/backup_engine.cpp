// The backup engine. A failed backup leaves no file of the new set behind and the sequence file
// as it was, so the next backup reuses the name; sets written earlier are never touched. The set
// is written under temporary names that no listing shows and renamed into place when whole, so
// that a reused number never pairs an old directory with new blocks.
#include "backup/backup_engine.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backup/backup_state.h"
#include "backup/medium.h"
#include "backup/progress.h"
#include "backup/set_format.h"
#include "platform/cp1252.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/constants.h"
#include "runtime/message_numbers.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"

namespace {

constexpr int64_t directory_reserve = 2 * set_directory_size + 4096;  // 8912
constexpr uint32_t max_blocks_per_file = 65535;
// Data files are read in runs of up to this many bytes, whole records each; the set's data
// file is written in runs of this many whole blocks (about 1 MB). Builds with TELMOR_SHORT_RUNS
// (the sanitizer and fuzzing build) take runs of two blocks, so that small data cross from one
// run into the next.
#ifdef TELMOR_SHORT_RUNS
constexpr std::size_t read_run_bytes = 2 * backup_block_size;
constexpr std::size_t write_run_blocks = 2;
#else
constexpr std::size_t read_run_bytes = 256 * 1024;
constexpr std::size_t write_run_blocks = 1024 * 1024 / backup_block_size;
#endif

constexpr bool every_record_fits_a_block() {
  for (const auto& e : data_file_table)
    if (e.record_size + 5u > backup_block_size) return false;
  return true;
}
// The block size checks (errors 202 and 203) are made at compile time, here and in constants.h.
static_assert(every_record_fits_a_block());
static_assert(read_run_bytes >= backup_block_size, "a read run holds at least one record");


std::string set_folder() { return std::string(1, backup_state().medium_drive) + ":" + std::string(backup_dir); }

std::string set_base() { return set_folder() + "\\" + backup_state().set_name.str(); }

// The new set's files while they are written: not named like a set, so never listed.
std::string temp_base() { return set_folder() + "\\" + backup_temp_name(backup_state().set_name.str()); }

// Data file `i` of the table, opened for reading unless it is open already; the opening's
// result code into `code`, none left pending.
platform::RecordFile& open_data_file(std::size_t i, int& code) {
  platform::clear_io_result();
  platform::RecordFile& f = backup_state().data_files[i];
  if (!f.is_open()) {
    platform::assign(f, data_file_path(data_file_table[i].file_name), data_file_table[i].record_size);
    platform::reset_no_link(f);
  }
  code = platform::take_io_result();
  return f;
}

// Closes every data file still open, without touching the pending result code.
void release_data_files() {
  for (auto& f : backup_state().data_files) f = platform::RecordFile();
}

// Opens the sequence file and reads its record; a missing or unreadable one is created with
// zeros and opened again. It stays open until the set is written. A record whose number no
// backup can have stored is marked damaged: counting on from it, or from 0, would replace sets
// that are not the oldest; the number comes from the sets in the backup folder instead
// (number_after_newest_set).
void open_sequence_file() {
  BackupState& b = backup_state();
  uint8_t record[sequence_record_size] = {};
  platform::clear_io_result();
  platform::assign(b.sequence_file, sequence_path, sequence_record_size);
  platform::reset(b.sequence_file);
  platform::read_record(b.sequence_file, record);
  const bool readable = platform::take_io_result() == 0;
  b.sequence_damaged = readable && !sequence_number_usable(decode_sequence(record).last_number);
  // A damaged record stays as it is until a set was written: zeros would look sound to the next run.
  if (!readable) {
    uint8_t zeros[sequence_record_size] = {};
    platform::close(b.sequence_file);
    platform::rewrite(b.sequence_file);
    platform::write_record(b.sequence_file, zeros);
    platform::close(b.sequence_file);
    platform::reset(b.sequence_file);
    std::fill(std::begin(record), std::end(record), 0);
  }
  rs().io_code = platform::take_io_result();
  b.sequence = decode_sequence(record);
}

// A damaged sequence record: the set takes the first free number after the newest set in the
// backup folder (number_after_newest_set), and the log says so. The record then names the number
// before it, so that the update after the set counts on from there as from a sound record.
void number_after_newest_set() {
  BackupState& b = backup_state();
  const std::string folder = set_folder();
  std::vector<platform::DirEntry> found;
  platform::find_entries(folder + "\\*.*", platform::attr_any_file, found);
  platform::clear_io_result();
  // Number -> date: the data file's time, the directory file's for a set without one.
  std::map<int32_t, std::pair<bool, int64_t>> dates;
  for (const auto& e : found) {
    const std::string upper = upper_ascii(e.name);
    if (upper.size() != 12 || upper.compare(0, short_name.size(), short_name) != 0) continue;
    const bool data = upper.compare(8, 4, ".001") == 0;
    if (!data && upper.compare(8, 4, ".W01") != 0) continue;
    int32_t number = 0;
    bool digits = true;
    for (std::size_t i = short_name.size(); i < 8; ++i) {
      digits = digits && upper[i] >= '0' && upper[i] <= '9';
      number = number * 10 + (upper[i] - '0');
    }
    if (!digits) continue;
    auto [it, fresh] = dates.try_emplace(number, data, e.mtime);
    if (!fresh && data && !it->second.first) it->second = {true, e.mtime};
  }
  std::vector<DatedSet> sets;
  for (const auto& [number, date] : dates) sets.push_back(DatedSet{number, date.second});
  const int32_t written = number_after_newest_set(sets);
  const int32_t damaged = b.sequence.last_number;
  b.sequence.last_number = written - 1;
  ui().note("sequence file " + std::string(sequence_path) + " damaged (last number " +
            std::to_string(damaged) + "): " + std::to_string(sets.size()) + " sets in " + folder +
            ", the backup writes set " + std::to_string(written) +
            (dates.count(written) != 0 ? ", the oldest, as no number is free"
                                       : ", the first free number after the newest"));
}

// Counting pass: progress units of the whole set; a missing optional file is created empty.
bool count_records() {
  BackupState& b = backup_state();
  RunState& s = rs();
  int64_t total = 0;
  for (std::size_t i = 0; i < data_file_table.size(); ++i) {
    const DataFileEntry& e = data_file_table[i];
    if (e.file_name.empty()) continue;
    int code = 0;
    platform::RecordFile& f = open_data_file(i, code);
    if (code != 0) {
      // Only a file that is really missing may be created empty: any other failure (a lock, a
      // denied access) would otherwise wipe an existing optional file.
      if (e.required == 1 || code != platform::file_not_found) {
        s.error_insert = e.file_name;
        show_error(error_file_not_opened, 0);
        return false;
      }
      platform::rewrite(f);
      s.io_code = platform::take_io_result();
    }
    const int64_t n = platform::file_size(f);
    total += n > 0 ? n : 1;
    // A file made here is opened again for reading by the copy.
    if (code != 0) platform::close(f);
    platform::clear_io_result();
  }
  b.progress_total = static_cast<int32_t>(total / 100);
  if (b.progress_total == 0) b.progress_total = 1;
  put_directory_header(b.set_directory.data(), 0, b.backup_stamp,
                       static_cast<uint16_t>(std::min<int64_t>(b.progress_total, 65535)));
  return true;
}

// Blocks of the set waiting to be written: the run is written when it holds write_run_blocks.
// Not zeroed: block_start clears each block as it begins, so a small set touches only the pages
// it uses.
struct BlockRun {
  std::unique_ptr<uint8_t[]> bytes =
      std::make_unique_for_overwrite<uint8_t[]>(write_run_blocks * backup_block_size);
  std::size_t full = 0;  // whole blocks at the start of `bytes`
};

uint8_t* next_block(BlockRun& run) { return run.bytes.get() + run.full * backup_block_size; }

// Writes the run's whole blocks as the next blocks of the set and empties it.
bool write_run(BlockRun& run) {
  if (run.full == 0) return true;
  platform::clear_io_result();
  const std::size_t written =
      platform::write_records(backup_state().set_data_file, run.bytes.get(), run.full);
  rs().io_code = platform::take_io_result();
  const bool whole = rs().io_code == 0 && written == run.full;
  run.full = 0;
  if (whole) return true;
  show_info(info_not_writable, 0, false);
  return false;
}

// The block at next_block is whole: it joins the run, which is written when it is full.
bool finish_block(BlockRun& run) {
  ++run.full;
  return run.full < write_run_blocks || write_run(run);
}

// Copies data file `i` into blocks of the set; its block count into `blocks`.
bool copy_into_set(std::size_t i, BlockRun& run, uint8_t* records, uint16_t& blocks) {
  RunState& s = rs();
  const DataFileEntry& e = data_file_table[i];
  int code = 0;
  platform::RecordFile& f = open_data_file(i, code);
  s.io_code = code;
  if (s.io_code != 0) return false;

  BlockWriter b;
  block_start(b, next_block(run), backup_block_size);
  uint32_t k = 0;
  bool first = true;
  int end_code = 0;
  const std::size_t per_read = read_run_bytes / e.record_size;
  while (end_code == 0) {
    platform::clear_io_result();
    const std::size_t got = platform::read_records(f, records, per_read);
    end_code = platform::take_io_result();
    // Fewer records than asked for without a code: the file ended (a partial record is left).
    if (end_code == 0 && got < per_read) end_code = platform::read_past_end;
    for (std::size_t r = 0; r < got; ++r) {
      const uint8_t* record = records + r * e.record_size;
      show_progress(false);
      if (block_is_full_for(b, e.record_size)) {
        if (k == max_blocks_per_file || !finish_block(run)) {
          platform::close(f);
          return false;
        }
        ++k;
        block_start(b, next_block(run), backup_block_size);
      }
      block_append(b, record, e.record_size, first && e.short_first_record == 1);
      first = false;
    }
  }
  if (b.count > 0) {
    if (k == max_blocks_per_file || !finish_block(run)) {
      platform::close(f);
      return false;
    }
    ++k;
  }
  platform::close(f);
  platform::clear_io_result();
  s.io_code = end_code;
  if (end_code != platform::read_past_end) return false;
  blocks = static_cast<uint16_t>(k);
  return true;
}

// Copy pass over every file of the table; the number of entries written into `count`.
bool copy_files(uint8_t& count) {
  BlockRun run;
  const auto records = std::make_unique_for_overwrite<uint8_t[]>(read_run_bytes);
  int entry = 0;
  for (std::size_t i = 0; i < data_file_table.size(); ++i) {
    const DataFileEntry& e = data_file_table[i];
    if (e.file_name.empty()) continue;
    ++entry;
    uint16_t blocks = 0;
    if (!copy_into_set(i, run, records.get(), blocks)) return false;
    set_directory_entry(entry, blocks, e.record_size, e.short_first_record, data_file_path(e.file_name));
  }
  count = static_cast<uint8_t>(entry);
  return write_run(run);
}

// The old files of a reused number while the new set takes their place.
std::string kept_base() { return set_folder() + "\\" + backup_kept_name(backup_state().set_name.str()); }

// Renames `from` to `to` when it is there; 0 or a code.
int move_if_there(const std::string& from, const std::string& to) {
  const int code = platform::rename_file(from, to);
  return code == platform::file_not_found ? 0 : code;
}

// Replaces a set of the same number by the new one. The old files are kept aside until the new
// pair stands: the data file goes aside first and the new one comes in last, so that whenever
// the set's data file is missing its kept files are the whole set (put_back_kept_sets).
bool put_set_in_place() {
  RunState& s = rs();
  s.io_code = move_if_there(data_file_name(set_base()), data_file_name(kept_base()));
  if (s.io_code == 0)
    s.io_code = move_if_there(directory_file_name(set_base()), directory_file_name(kept_base()));
  if (s.io_code == 0) s.io_code = platform::sync_folder(set_folder());
  if (s.io_code == 0) {
    s.io_code = platform::rename_file(directory_file_name(temp_base()), directory_file_name(set_base()));
    backup_state().renamed_into_place = s.io_code == 0;
  }
  if (s.io_code == 0)
    s.io_code = platform::rename_file(data_file_name(temp_base()), data_file_name(set_base()));
  if (s.io_code == 0) s.io_code = platform::sync_folder(set_folder());
  if (s.io_code != 0) return false;
  platform::erase_file(data_file_name(kept_base()));
  platform::erase_file(directory_file_name(kept_base()));
  platform::clear_io_result();
  return true;
}

// The data file and the directory must be on the disk before the set may count as written.
bool close_set(uint8_t count) {
  BackupState& b = backup_state();
  platform::clear_io_result();
  platform::flush(b.set_data_file);
  platform::close(b.set_data_file);
  rs().io_code = platform::take_io_result();
  if (rs().io_code != 0) return false;
  write_set_directory(count);
  rs().io_code = platform::take_io_result();
  return rs().io_code == 0 && put_set_in_place();
}

void update_sequence() {
  BackupState& b = backup_state();
  uint8_t record[sequence_record_size];
  advance_sequence(b.sequence, b.backup_stamp);
  encode_sequence(b.sequence, record);
  platform::seek(b.sequence_file, 0);
  platform::write_record(b.sequence_file, record);
  platform::close(b.sequence_file);
  platform::clear_io_result();
}

void remove_new_set() {
  BackupState& b = backup_state();
  platform::close(b.set_data_file);
  if (b.data_file_created) platform::erase_file(data_file_name(temp_base()));
  if (b.directory_file_created) platform::erase_file(directory_file_name(temp_base()));
  // The new files that took the set's names go; the old set comes back from aside.
  if (b.renamed_into_place) {
    platform::erase_file(data_file_name(set_base()));
    if (!platform::file_exists(directory_file_name(kept_base())))
      platform::erase_file(directory_file_name(set_base()));
  }
  put_back_kept_sets(b.medium_drive);
  platform::close(b.sequence_file);
  rs().io_code = platform::take_io_result();
}

// Bytes the new set can take at most; the data files stay open for the count and the copy.
int64_t space_needed() {
  int64_t bytes = 0;
  for (std::size_t i = 0; i < data_file_table.size(); ++i) {
    const DataFileEntry& e = data_file_table[i];
    if (e.file_name.empty()) continue;
    int code = 0;
    platform::RecordFile& f = open_data_file(i, code);
    const int64_t n = f.is_open() ? platform::file_size(f) : 0;
    platform::clear_io_result();
    if (n <= 0) continue;
    const int64_t per_block = fewest_records_per_block(backup_block_size, e.record_size);
    bytes += (n + per_block - 1) / per_block * backup_block_size;
  }
  return bytes;
}

}  // namespace

int64_t fewest_records_per_block(uint32_t block_size, uint32_t record_size) {
  // A record joins while 2 + m * (2 + record_size) < block_size holds for full-length items.
  if (block_size < 3) return 1;
  const int64_t m = (static_cast<int64_t>(block_size) - 3) / (2 + static_cast<int64_t>(record_size));
  return m > 0 ? m : 1;
}

int64_t backup_space_needed() {
  const int64_t bytes = space_needed();
  release_data_files();
  return bytes;
}

void set_fixed_set_number(int32_t number) { backup_state().fixed_set_number = number; }

std::string backup_temp_name(const std::string& set_name) { return "~" + set_name; }

std::string backup_kept_name(const std::string& set_name) { return "~~" + set_name; }

std::string kept_set_name(std::string_view file_name) {
  const std::string upper = upper_ascii(std::string(file_name));
  const std::string prefix = backup_kept_name(std::string(short_name));
  if (upper.size() != prefix.size() + 9 || upper.compare(0, prefix.size(), prefix) != 0) return {};
  const std::string set_name = upper.substr(2, 8);
  const std::string ext = upper.substr(10);
  if (ext != ".001" && ext != ".W01") return {};
  for (std::size_t i = short_name.size(); i < set_name.size(); ++i)
    if (set_name[i] < '0' || set_name[i] > '9') return {};
  return set_name;
}

void put_back_kept_sets(char drive) {
  const std::string folder = std::string(1, drive) + ":" + std::string(backup_dir);
  std::vector<std::string> names;
  platform::folder_names(folder, names);
  std::vector<std::string> sets;
  for (const auto& name : names) {
    const std::string set_name = kept_set_name(name);
    if (!set_name.empty() && std::find(sets.begin(), sets.end(), set_name) == sets.end())
      sets.push_back(set_name);
  }
  for (const auto& set_name : sets) {
    const std::string base = folder + "\\" + set_name;
    const std::string kept = folder + "\\" + backup_kept_name(set_name);
    if (platform::file_exists(data_file_name(base))) {
      // The new set stands whole: what was kept is no longer needed.
      platform::erase_file(data_file_name(kept));
      platform::erase_file(directory_file_name(kept));
    } else {
      // The directory first, the data file last: until it is back, the kept files stay the set.
      move_if_there(directory_file_name(kept), directory_file_name(base));
      move_if_there(data_file_name(kept), data_file_name(base));
    }
  }
  platform::sync_folder(folder);
  platform::clear_io_result();
}

void set_directory_entry(int index, uint16_t block_count, uint16_t record_size, uint8_t flags,
                         const std::string& path) {
  put_directory_entry(backup_state().set_directory.data(), index, block_count, record_size, flags, path);
}

void write_set_directory(uint8_t file_count) {
  BackupState& b = backup_state();
  b.set_directory[set_field::file_count] = file_count;
  platform::RecordFile f;
  platform::clear_io_result();
  platform::assign(f, directory_file_name(temp_base()), set_directory_size);
  platform::rewrite_replacing_link(f);
  int code = platform::take_io_result();
  if (code == 0) {
    b.directory_file_created = true;
    platform::write_record(f, b.set_directory.data());
    platform::flush(f);
    platform::close(f);
    code = platform::take_io_result();
  }
  platform::fail_io(code);
}

void prepare_backup_target() {
  BackupState& b = backup_state();
  RunState& s = rs();
  for (;;) {
    probe_medium(false);
    if (s.exit_key == 27) return;
    platform::make_dir(std::string(1, b.medium_drive) + ":" + std::string(backup_dir));
    platform::clear_io_result();
    put_back_kept_sets(b.medium_drive);
    const int64_t free = platform::free_space(b.medium_drive);
    // A drive whose free space cannot be told is tried; a full one fails at a block write.
    if (free < 0 || free - directory_reserve >= space_needed()) break;
    show_error(error_no_space_for_backup, 0);
    s.msg_insert = std::string(1, b.medium_drive);
    show_info(info_more_space_wanted, 0, true);
    if (s.exit_key == 27) return;
  }
  if (b.sequence_damaged && b.fixed_set_number < 0) number_after_newest_set();
  b.set_name = make_set_name(b.fixed_set_number >= 0 ? b.fixed_set_number : b.sequence.last_number + 1);
  platform::clear_io_result();
  platform::assign(b.set_data_file, data_file_name(temp_base()), backup_block_size);
  platform::rewrite_replacing_link(b.set_data_file);
  b.data_file_created = platform::take_io_result() == 0;
}

void run_backup() {
  BackupState& b = backup_state();
  RunState& s = rs();
  b.progress_count = 0;
  s.run_ok = 0;
  b.data_file_created = false;
  b.directory_file_created = false;
  b.renamed_into_place = false;
  release_data_files();
  b.set_directory.fill(0);
  platform::clear_io_result();
  open_sequence_file();

  prepare_backup_target();
  if (s.exit_key != 27 && count_records()) {
    show_progress(false);
    uint8_t count = 0;
    if (copy_files(count) && close_set(count)) {
      update_sequence();
      s.run_ok = 1;
    }
  }

  s.msg_insert = num_to_str(b.sequence.last_number) + " auf Laufwerk " +
                 std::string(1, b.medium_drive) + " im Ordner " +
                 std::string(backup_dir.substr(1));
  if (s.run_ok == 1) {
    show_progress(true);
    show_info(info_backup_done, 0, false);
  } else {
    // The caller learns of a cancellation, not of the closing message's OK.
    const bool cancelled = s.exit_key == 27;
    show_info(info_backup_cancelled, 0, false);
    remove_new_set();
    if (cancelled) s.exit_key = 27;
  }
  release_data_files();
}
