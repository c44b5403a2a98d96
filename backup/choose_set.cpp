// Listing and choice of an existing backup set.
#include "backup/choose_set.h"

#include <algorithm>
#include <cctype>

#include "backup/backup_state.h"
#include "backup/list.h"
#include "backup/medium.h"
#include "backup/set_format.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "runtime/catalogue.h"
#include "runtime/constants.h"
#include "runtime/io_check.h"
#include "runtime/message_numbers.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"
#include "runtime/viewer_state.h"
#include "viewer/list_layout.h"

namespace {

// Lists the backup sets in a drive's backup folder, lets the person pick one and opens it for
// reading. find_backup_sets builds the list oldest first, and choose_backup_set turns it into rows
// whose keys carry the set numbers. The chosen number becomes set_name, from which open_chosen_set
// derives both file names. The result stays in backup_state(): the data file open and the
// directory loaded, or exit_key 27 when nothing was chosen or opened. medium_drive must be settled
// first, which probe_medium(true) sees to.
constexpr int32_t step_write_set_row = 201;
constexpr int32_t error_s_name = 201;

std::string folder_of(char drive) { return std::string(1, drive) + ":" + std::string(backup_dir); }

bool five_digits(const std::string& s) {
  return s.size() == 5 && std::all_of(s.begin(), s.end(), [](char c) {
           // isdigit is undefined for negative values, which a plain char above 127 can have. Five
           // digits, 99999 at most, also keep the later std::stoi from throwing.
           return std::isdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// Opens the chosen set's data file and loads its directory. False when either fails or the
// directory does not describe a set this program can restore safely.
bool open_chosen_set() {
  BackupState& b = backup_state();
  RunState& s = rs();
  const std::string base = folder_of(b.medium_drive) + "\\" + b.set_name.str();
  platform::clear_io_result();
  platform::assign(b.set_data_file, data_file_name(base), backup_block_size);
  platform::reset(b.set_data_file);
  s.io_code = platform::take_io_result();
  if (s.io_code != 0) return false;

  platform::RecordFile dir;
  platform::assign(dir, directory_file_name(base), set_directory_size);
  platform::reset(dir);
  platform::read_record(dir, b.set_directory.data());
  platform::close(dir);
  s.io_code = platform::take_io_result();
  SetDirectory decoded;
  // On success the data file stays open for the caller; on every other way out it is closed and no
  // result code is left pending.
  if (s.io_code == 0 && decode_set_directory(b.set_directory.data(), backup_block_size, decoded))
    return true;
  platform::close(b.set_data_file);
  platform::clear_io_result();
  return false;
}

void cancelled() {
  list_close();
  rs().exit_key = 27;
}

}  // namespace

std::vector<SetListEntry> find_backup_sets(char drive) {
  std::vector<SetListEntry> sets;
  std::vector<platform::DirEntry> found;
  platform::find_entries(folder_of(drive) + "\\*.*", platform::attr_any_file, found);
  platform::clear_io_result();
  for (const auto& e : found) {
    const std::string name = upper_ascii(e.name);
    // Ten characters are the least that make name[9], the first letter of the extension, readable.
    if (name.size() < 10 || name.compare(0, short_name.size(), short_name) != 0) continue;
    const std::string digits = name.substr(3, 5);
    if (!five_digits(digits)) continue;
    if (name[9] == 'S') report_error(error_s_name);
    // A set has two files, and the directory file is passed over so that the set is listed once:
    // TMR00003.W01 has W at index 9, TMR00003.001 has 0. The date shown is thus the data file's.
    if (name[9] == 'W') continue;
    // The list keeps 16-bit numbers: a larger one would name, and open, another set.
    const int number = std::stoi(digits);
    if (number > 65535) continue;
    SetListEntry entry{static_cast<uint16_t>(number), e.mtime,
                       Text<20>(platform::date_time_text(e.mtime)).str()};
    // Keeps the list sorted by time, oldest first. Equal times keep the order in which they were
    // found: 20 put into 10, 20, 30 goes before 30.
    auto later = std::upper_bound(sets.begin(), sets.end(), entry.stamp,
                                  [](int64_t t, const SetListEntry& x) { return t < x.stamp; });
    sets.insert(later, entry);
  }
  // The list holds so many: the newest are the ones a restore wants.
  if (sets.size() > max_listed_sets) {
    const std::size_t older = sets.size() - max_listed_sets;
    sets.erase(sets.begin(), sets.begin() + static_cast<std::ptrdiff_t>(older));
    ui().note("backup listing: " + std::to_string(older) + " older sets in " + folder_of(drive) +
              " left out, the " + std::to_string(max_listed_sets) + " newest are listed");
  }
  return sets;
}

void choose_backup_set() {
  ViewerState& v = viewer_state();
  BackupState& b = backup_state();
  RunState& s = rs();
  // The list is opened before anything can be cancelled, because cancelled() closes it on each
  // early way out.
  list_open(50, SeparatorPositions{}, "Vorhandene Sicherungen");
  probe_medium(true);
  if (s.exit_key == 27) return cancelled();

  std::vector<SetListEntry> sets;
  for (;;) {
    sets = find_backup_sets(b.medium_drive);
    if (!sets.empty()) break;
    s.msg_insert = std::string(1, b.medium_drive);
    show_info(info_no_backup_found, 0, true);
    if (s.exit_key == 27) return cancelled();
    ask_question(question_other_drive, 0, false, true);
    if (s.exit_key == 27) return cancelled();
    // Any answer but 1 keeps the drive, and its folder is searched again.
    if (s.question_answer == 1) {
      show_medium_drive_window();
      if (s.exit_key == 27) return cancelled();
    }
  }

  for (const auto& set : sets) {
    list_new_row();
    list_put(1, num_to_str(set.number, 5));
    list_put(10, plain_text(text_date) + ":");
    list_put(16, set.date_text);
    // The key lets row_key read the number back from the picked row, without parsing its text.
    set_row_key(v.list_row, set.number);
    platform::write_record(v.list_file, v.list_row.data());
    check_io(step_write_set_row);
  }
  // The newest set, being last, is the default; a single set is taken without showing the list.
  b.set_number = sets.back().number;
  if (sets.size() > 1) {
    // The list opens with its last row, the newest set, as the current one.
    set_current_row(current_list(), static_cast<uint16_t>(sets.size()));
    list_show(0, true, false, false, false);
    if (s.exit_key == 27) return cancelled();
    b.set_number = row_key(v.list_row);
  }
  list_close();
  b.set_name = make_set_name(b.set_number);
  // A set that cannot be opened ends like a cancellation for the caller.
  if (!open_chosen_set()) s.exit_key = 27;
}
