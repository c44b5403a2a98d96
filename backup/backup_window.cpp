// The backup window's launcher and progress display.
#include "backup/backup_window.h"

#include <cctype>

#include "backup/backup_engine.h"
#include "backup/backup_state.h"
#include "backup/backup_ui.h"
#include "backup/restore.h"
#include "platform/io_result.h"
#include "runtime/catalogue.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"

namespace {
constexpr int32_t final_pause_ms = 1000;
constexpr std::size_t warning_length = 160;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The percent line changes with the percent only: built once per percent, not once per record.
struct LineCache {
  int32_t percent = -1;
  bool backing_up = false;
  std::string text;
} line_cache;

const std::string& cached_progress_line(int32_t percent, bool backing_up) {
  if (percent != line_cache.percent || backing_up != line_cache.backing_up) {
    line_cache.percent = percent;
    line_cache.backing_up = backing_up;
    line_cache.text = progress_line(percent, backing_up);
  }
  return line_cache.text;
}
}  // namespace

int32_t progress_percent_of(int32_t count, int32_t total) {
  // The engines keep the total at 1 or more; a 0 must not divide.
  const int32_t percent = count / (total > 0 ? total : 1);
  return percent > 100 ? 100 : percent;
}

std::string progress_line(int32_t percent, bool backing_up) {
  return num_to_str(percent, 4) + (backing_up ? " % gesichert" : " % eingelesen");
}

void show_progress(bool done) {
  RunState& s = rs();
  ++s.progress_count;
  int32_t percent;
  if (done) {
    wait_ms(final_pause_ms);
    percent = 100;
  } else {
    percent = progress_percent_of(s.progress_count, s.progress_total);
  }
  progress_percent = percent;
  backup_ui().show_progress(percent, cached_progress_line(percent, s.backup_mode == 1));
}

void run_backup_window(uint16_t title_number, bool backup_mode, bool no_cancel, char drive) {
  RunState& s = rs();
  s.backup_mode = backup_mode ? 1 : 0;
  s.no_cancel = no_cancel ? 1 : 0;
  s.dialog_title = title_text(title_number);
  s.medium_drive = drive;
  progress_percent = 0;

  BackupWindow w;
  w.caption = s.dialog_title.str();
  w.backing_up = backup_mode;
  // The warning when the backup goes to the drive that holds the data; the drive is settled
  // before the engine's first prompt, so the window can show it from the start.
  w.label4_visible =
      backup_mode && !s.data_drive.empty() && upper(s.medium_drive) == upper(s.data_drive[0]);
  w.label1 = plain_text(9601);
  w.label4 = Text<warning_length>(plain_text(9901) + plain_text(9904)).str();
  platform::clear_io_result();
  backup_ui().run_backup_window(w, [] {
    if (rs().backup_mode == 1)
      run_backup();
    else
      run_restore();
  });
}
