// The fuzz targets' user interface: every window answered at once.
#include "tests/fuzz/fuzz_ui.h"

#include <cstdio>
#include <cstdlib>

#include "platform/system.h"

namespace {
// Far more windows than any real run opens: beyond this the run is taken to be looping.
constexpr int64_t window_limit = 10000;
}  // namespace

// World's constructor resets the count, so the limit holds for one input: the 10000th window still
// passes and the 10001st ends the process.
void FuzzUi::count_window() {
  if (++windows > window_limit) {
    std::fprintf(stderr, "fuzz ui: more than %lld windows, the run does not end\n",
                 static_cast<long long>(window_limit));
    std::abort();
  }
}

void FuzzUi::message_box(const std::string&) { count_window(); }

// Only the tick counter moves, by 1000 with no real sleep, and no window is counted. wait_events
// and show_progress both come through here.
void FuzzUi::pump() { platform::set_tick_count(platform::tick_count() + 1000); }

WindowResult FuzzUi::show_info_window(const InfoWindow& w) {
  count_window();
  // Runs before cancel_enabled is read, so the answer follows whatever state the callback leaves
  // behind.
  if (w.before_show) w.before_show();
  return w.cancel_enabled ? WindowResult::cancel : WindowResult::ok;
}

WindowResult FuzzUi::show_question_window(const QuestionWindow& w) {
  count_window();
  if (w.before_show) w.before_show();
  return w.cancel_enabled ? WindowResult::cancel : WindowResult::no;
}

void FuzzUi::show_help_window(const HelpWindow&) { count_window(); }

void FuzzUi::show_closing_screen(const ClosingScreen&) { count_window(); }

int FuzzUi::show_drive_choice(const DriveChoiceWindow&) {
  count_window();
  return 0;
}

int FuzzUi::show_backup_drive_choice(const DriveChoiceWindow&) {
  count_window();
  return 0;
}

void FuzzUi::show_drive_entry(const DriveEntryWindow&) { count_window(); }

void FuzzUi::run_backup_window(const BackupWindow&, const std::function<void()>& work) {
  count_window();
  // The work runs on the caller's stack, so a ProgramExit thrown inside it passes straight up to
  // whoever opened the window.
  work();
}

void FuzzUi::show_progress(int percent, const std::string&) {
  // Both ends, 0 and 100, are allowed.
  if (percent < 0 || percent > 100) std::abort();
  pump();
}

void FuzzUi::run_conversion_window(const std::function<void()>& work) {
  count_window();
  work();
}

void FuzzUi::show_table_viewer(const TableViewerWindow& w) {
  count_window();
  // Every cell is drawn once, as the window would paint it.
  if (w.look)
    for (std::size_t r = 0; r < w.cells.size(); ++r)
      for (std::size_t c = 0; c < w.cells[r].size(); ++c)
        w.look(static_cast<int>(r), static_cast<int>(c), false);
  // Row 0 is not chosen: with five rows, only a current_row of 1 to 4 reaches on_choose. Testing
  // for at least 1 first keeps a negative row from turning into a huge unsigned index.
  if (w.pick_mode && w.on_choose && w.current_row >= 1 &&
      static_cast<std::size_t>(w.current_row) < w.cells.size())
    w.on_choose(w.current_row, true);
}
