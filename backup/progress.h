// The progress display of the backup window, which the engines call once per record.
#pragma once

#include <cstdint>
#include <string>

// One progress step, or the final call (done) after a successful run: one second's pause, then
// the bar at 100 %. The window processes events only now and then (BackupUi::show_progress).
void show_progress(bool done);

// The percent of `count` steps when `total` steps make one percent, capped at 100.
int32_t progress_percent_of(int32_t count, int32_t total);
// The percent line: the percent right-aligned in four characters, then the mode's word.
std::string progress_line(int32_t percent, bool backing_up);
