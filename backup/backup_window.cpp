// The backup window's launcher.
#include "backup/backup_window.h"

#include "backup/backup_engine.h"
#include "backup/backup_state.h"
#include "backup/backup_ui.h"
#include "backup/progress.h"
#include "backup/restore.h"
#include "platform/cp1252.h"
#include "platform/io_result.h"
#include "runtime/catalogue.h"
#include "runtime/message_numbers.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"

namespace {
constexpr std::size_t warning_length = 160;

}  // namespace

void run_backup_window(uint16_t title_number, bool backup_mode, bool no_cancel, char drive) {
  BackupState& b = backup_state();
  RunState& s = rs();
  b.backup_mode = backup_mode ? 1 : 0;
  b.no_cancel = no_cancel ? 1 : 0;
  s.dialog_title = title_text(title_number);
  b.medium_drive = drive;
  b.progress_percent = 0;

  BackupWindow w;
  w.caption = s.dialog_title.str();
  w.backing_up = backup_mode;
  // The warning when the backup goes to the drive that holds the data; the drive is settled
  // before the engine's first prompt, so the window can show it from the start.
  w.label4_visible =
      backup_mode && !s.data_drive.empty() && upper_ascii(b.medium_drive) == upper_ascii(s.data_drive[0]);
  w.label1 = plain_text(text_please_wait);
  w.label4 =
      Text<warning_length>(plain_text(text_same_drive) + plain_text(text_external_copy)).str();
  platform::clear_io_result();
  backup_ui().run_backup_window(w, [] {
    if (backup_state().backup_mode == 1)
      run_backup();
    else
      run_restore();
  });
}
