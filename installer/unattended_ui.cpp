// The unattended installation's user interface.
#include "installer/unattended_ui.h"

#include <cstdio>

#include "runtime/run_state.h"
#include "runtime/text.h"

// Answers windows from their own data instead of asking a person, and prints their text. print
// converts CP1252 to UTF-8 for print_line, which puts the text on one line and keeps it for
// report_fatal_stop. Information and question windows share one set of seen prompts, so a repeat
// is cancelled where the window allows it.
void UnattendedUi::print(const std::string& caption, const std::string& text, bool error) {
  print_line(to_utf8(caption) + ": " + to_utf8(text), error);
}

void UnattendedUi::print_line(std::string line, bool error) {
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::printf("%s\n", line.c_str());
  // Flushed at once to keep stdout in step with stderr when it goes to a file or pipe.
  std::fflush(stdout);
  if (error) std::fprintf(stderr, "telmor-setup: %s\n", line.c_str());
  last_line_ = line;
}

void UnattendedUi::report_fatal_stop() const {
  std::fprintf(stderr, "telmor-setup: %s\n", last_line_.c_str());
}

bool UnattendedUi::seen_before(const std::string& caption, const std::string& text) {
  // insert reports false for a known prompt, so asking also records it.
  return !prompts_.insert(caption + '\n' + text).second;
}

// The setup's plain message boxes all report a refusal or an error.
void UnattendedUi::message_box(const std::string& text) { print("TELMOR-Setup", text, true); }

void UnattendedUi::message_box_utf8(const std::string& utf8_text) {
  print_line("TELMOR-Setup: " + utf8_text, true);
}

void UnattendedUi::set_status(const std::string& text) { print("Status", text); }

void UnattendedUi::note(const std::string& text) {
  // Bypasses print_line, so a note never replaces the message kept for a fatal stop.
  std::fprintf(stderr, "telmor-setup: %s\n", to_utf8(text).c_str());
  std::fflush(stderr);
}

WindowResult UnattendedUi::show_info_window(const InfoWindow& w) {
  print(w.caption, w.text, w.error_style);
  // seen_before stands first so that the prompt is recorded even when it cannot be cancelled.
  if (seen_before(w.caption, w.text) && w.cancel_enabled) return WindowResult::cancel;
  return WindowResult::ok;
}

WindowResult UnattendedUi::show_question_window(const QuestionWindow& w) {
  print(w.caption, w.text);
  if (seen_before(w.caption, w.text) && w.cancel_enabled) return WindowResult::cancel;
  return w.default_yes ? WindowResult::yes : WindowResult::no;
}

std::string UnattendedUi::setup_caption() {
  return cp1252("Installationsprogramm für TELMOR Quendora");
}

// Nobody picks a letter.
int UnattendedUi::show_drive_choice(const DriveChoiceWindow&) { return 0; }
int UnattendedUi::show_backup_drive_choice(const DriveChoiceWindow&) { return 0; }

void UnattendedUi::run_backup_window(const BackupWindow& w, const std::function<void()>& work) {
  print(w.caption, w.label1);
  work();
}

void UnattendedUi::show_table_viewer(const TableViewerWindow& w) {
  if (w.on_choose) w.on_choose(w.current_row, true);
}

int unattended_exit_status(int status) {
  // Only status 0 is remapped; 1 and 2 pass through whatever run_ok says.
  if (status == 0 && rs().run_ok != 1) return 3;
  return status;
}
