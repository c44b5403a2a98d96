// The progress display: a step per record, the bar and its percent line.
#include "backup/progress.h"

#include "backup/backup_state.h"
#include "backup/backup_ui.h"
#include "runtime/run_state.h"
#include "runtime/utilities.h"

namespace {
constexpr int32_t final_pause_ms = 1000;

// A memo of progress_line, keyed by both its arguments, so that the line is built once per
// percent and not once per record. It holds no state of a run: nothing to reset between runs.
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
  BackupState& b = backup_state();
  ++b.progress_count;
  int32_t percent;
  if (done) {
    wait_ms(final_pause_ms);
    percent = 100;
  } else {
    percent = progress_percent_of(b.progress_count, b.progress_total);
  }
  b.progress_percent = percent;
  backup_ui().show_progress(percent, cached_progress_line(percent, b.backup_mode == 1));
}
