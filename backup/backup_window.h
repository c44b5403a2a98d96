// The one entry point of backup and restore: the launcher of the backup window Tdatensicherfrm,
// and the progress display the engines call once per record.
#pragma once

#include <cstdint>
#include <string>

// Records the flags and the drive, opens the backup window modally; its timer runs run_backup or
// run_restore. The outcome is run_ok (and exit_key 27 after a cancellation).
void run_backup_window(uint16_t title_number, bool backup_mode, bool no_cancel, char drive);

// One progress step, or the final call (done) after a successful run: one second's pause, then
// the bar at 100 %. Pumps window events once per call.
void show_progress(bool done);

// The percent of `count` steps when `total` steps make one percent, capped at 100.
int32_t progress_percent_of(int32_t count, int32_t total);
// The percent line: the percent right-aligned in four characters, then the mode's word.
std::string progress_line(int32_t percent, bool backing_up);
