// The backup medium check and the drive entry and choice windows' logic.
#include "backup/medium.h"

#include <optional>
#include <string>
#include <vector>

#include "backup/backup_state.h"
#include "backup/backup_ui.h"
#include "platform/drive_probe.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/catalogue.h"
#include "runtime/constants.h"
#include "runtime/message_numbers.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace {

constexpr int test_file_record_size = 128;
constexpr int medium_problem_code = 162;
// How long the scan for backup folders waits for a drive.
constexpr int backup_scan_bound_ms = 2000;

std::string drive_prefix() { return std::string(1, backup_state().medium_drive) + ":"; }

// Creates and deletes the test file; the code of the creation. The platform reports every
// failure as a pending code and raises nothing, so there is no "Diskettenproblem" to show.
int try_test_file() {
  platform::clear_io_result();
  platform::RecordFile f;
  platform::assign(f, drive_prefix() + "xxx", test_file_record_size);
  platform::rewrite(f);
  const int err = platform::take_io_result();
  if (err == 0) {
    platform::close(f);
    platform::erase(f);
    platform::clear_io_result();
  }
  return err;
}

// A medium that took the test file must also be searchable before a backup trusts it.
bool medium_listable() {
  std::vector<platform::DirEntry> found;
  int r = platform::find_entries(drive_prefix() + "*.*", platform::attr_any_file, found);
  platform::clear_io_result();
  return r == 0 || r == 2;
}

}  // namespace

void probe_medium(bool read_only) {
  BackupState& b = backup_state();
  RunState& s = rs();
  s.exit_key = 0;
  for (;;) {
    const int err = try_test_file();
    if (err == platform::path_not_found || err == platform::not_ready) {
      s.msg_insert = std::string(1, b.medium_drive);
      show_info(info_drive_not_ready, 0, true);
      if (s.exit_key == 27) return;
      ask_question(question_other_drive, 0, false, true);
      if (s.exit_key == 27) return;
      if (s.question_answer == 1) {
        show_medium_drive_window();
        if (s.exit_key == 27) return;
      }
      continue;
    }
    if (read_only) return;
    if (err == platform::write_protected || err == medium_problem_code) {
      show_info(err == platform::write_protected ? info_write_protected : info_not_writable, 0,
                b.no_cancel == 0);
      if (s.exit_key == 27) return;
      continue;
    }
    if (medium_listable()) return;
    show_info(info_not_writable, 0, b.no_cancel == 0);
    if (s.exit_key == 27) return;
  }
}

bool check_letter(const std::string& entry, std::string_view allowed, uint16_t help_topic,
                  uint16_t message) {
  if (!entry.empty() && allowed.find(entry[0]) != std::string_view::npos) return true;
  if (message != 0) show_error(message, help_topic);
  return false;
}

namespace {

// The scan under way, from the drive entry window's showing to its proposal.
platform::ProbeRun running_scan;
bool scan_running = false;

void abandon_backup_scan();

void start_backup_scan() {
  abandon_backup_scan();
  // Each drive is probed apart from the program: one that does not answer in time (a network
  // mount whose server is gone) is left out, not waited for.
  running_scan = platform::start_probes(
      platform::mapped_drives_from_c(),
      [](char letter) {
        return platform::entry_exists(std::string(1, letter) + ":" + std::string(backup_dir)) ? 1
                                                                                              : 0;
      },
      backup_scan_bound_ms);
  scan_running = true;
}

bool backup_scan_done(int wait_ms) {
  return !scan_running || platform::probes_done(running_scan, wait_ms);
}

void finish_backup_scan() {
  BackupState& b = backup_state();
  b.backup_drive_count = 0;
  if (!scan_running) return;
  scan_running = false;
  const std::string silent = platform::drive_names(platform::abandon_probes(running_scan));
  for (const auto& c : running_scan.children)
    if (c.answer == 1 && b.backup_drive_count < 10)
      b.backup_drives[b.backup_drive_count++] = std::string(1, c.letter);
  if (!silent.empty())
    ui().note("backup folder scan: no answer within " + std::to_string(backup_scan_bound_ms / 1000) + " s from " +
              silent + ", left out");
  running_scan = {};
  platform::clear_io_result();
}

// The drive entry's proposal from the scan: one drive is taken, among several the person chooses.
std::string backup_drive_proposal() {
  BackupState& b = backup_state();
  if (b.backup_drive_count == 1) return b.backup_drives[0].str();
  if (b.backup_drive_count > 1) {
    show_backup_drive_choice();
    if (b.backup_drive_choice >= 1) return b.backup_drives[b.backup_drive_choice - 1].str();
  }
  return {};
}

void abandon_backup_scan() {
  if (!scan_running) return;
  scan_running = false;
  platform::abandon_probes(running_scan);
  running_scan = {};
}

}  // namespace

void show_backup_drive_choice() {
  BackupState& b = backup_state();
  b.backup_drive_choice = 0;
  DriveChoiceWindow w;
  w.label1 = std::string(backup_dir.substr(1)) + " auf verschiedenen Laufwerken gefunden";
  for (int i = 0; i < b.backup_drive_count; ++i) w.items.push_back(b.backup_drives[i] + "   ");
  int picked = backup_ui().show_backup_drive_choice(w);
  if (picked >= 1 && picked <= b.backup_drive_count) b.backup_drive_choice = static_cast<uint8_t>(picked);
}

void show_medium_drive_window() {
  BackupState& b = backup_state();
  RunState& s = rs();
  DriveEntryWindow w;
  w.label1 = plain_text(text_drive);
  w.cancel_caption = "&" + plain_text(text_cancel);
  s.exit_key = 27;
  b.medium_drive = platform::current_drive();
  if (b.backup_mode == 0) {
    // The window comes first; the backup folders are looked for while it is on screen.
    start_backup_scan();
    w.proposal_later = [](int wait_ms) -> std::optional<std::string> {
      if (!backup_scan_done(wait_ms)) return std::nullopt;
      finish_backup_scan();
      return backup_drive_proposal();
    };
  }
  w.on_ok = [](const std::string& typed) {
    // Edit1 converts to upper case as the user types.
    const std::string entry = upper_ascii(typed);
    if (!check_letter(entry, all_drive_letters, 0, error_drive_letter_wanted)) {
      rs().exit_key = 27;  // the error window must not turn a later cancel into a confirmation
      return false;
    }
    backup_state().medium_drive = entry[0];
    rs().exit_key = 0;
    return true;
  };
  backup_ui().show_drive_entry(w);
  abandon_backup_scan();
}
