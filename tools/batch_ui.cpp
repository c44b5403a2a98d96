// The medium maker's user interface without windows.
#include "tools/batch_ui.h"

#include <cstdio>

#include "installer/run_log.h"
#include "runtime/text.h"

void BatchUi::print(const std::string& caption, const std::string& text) {
  // An empty caption drops the "caption: " prefix, so the line doesn't start with a bare colon.
  if (caption.empty())
    std::fprintf(stderr, "%s\n", to_utf8(text).c_str());
  else
    std::fprintf(stderr, "%s: %s\n", to_utf8(caption).c_str(), to_utf8(text).c_str());
}

void BatchUi::message_box(const std::string& text) { print("TELMOR-Setup", text); }

void BatchUi::note(const std::string& text) { std::fprintf(stderr, "telmor-medium: %s\n", to_utf8(text).c_str()); }

WindowResult BatchUi::show_info_window(const InfoWindow& w) {
  // Numbered information ("Information  (9415)") is held back; errors, error reports and the
  // fatal stop's box are printed at once.
  if (!w.error_style && !catalogue_reference('I', w.caption).empty())
    held_.emplace_back(w.caption, w.text);
  else
    print(w.caption, w.text);
  const std::string key = w.caption + "\n" + w.text;
  // The first showing counts as 1, so with max_repeats at 3 the third identical window in a row is
  // cancelled. A different caption or text starts again at 1. Held-back windows count as well as
  // printed ones.
  repeats_ = key == last_text_ ? repeats_ + 1 : 1;
  last_text_ = key;
  // A window that offers no cancel gets ok however often it comes back.
  if (repeats_ >= max_repeats && w.cancel_enabled) return WindowResult::cancel;
  return WindowResult::ok;
}

void BatchUi::print_held() {
  for (const auto& [caption, text] : held_) print(caption, text);
  // Emptied so that a second call doesn't print the same texts again.
  held_.clear();
}

WindowResult BatchUi::show_question_window(const QuestionWindow& w) {
  print(w.caption, w.text);
  return WindowResult::yes;
}

int BatchUi::show_backup_drive_choice(const DriveChoiceWindow& w) {
  return w.items.empty() ? 0 : 1;
}

InstalledBatchUi::InstalledBatchUi() {
  set_ui(&ui);
  set_backup_ui(&ui);
  set_viewer_ui(&ui);
}

// The body runs before the member ui is destroyed, so the three registered pointers are cleared
// while their target still exists.
InstalledBatchUi::~InstalledBatchUi() {
  set_ui(nullptr);
  set_backup_ui(nullptr);
  set_viewer_ui(nullptr);
}
