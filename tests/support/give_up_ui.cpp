// The scripted interface that gives up at every prompt.
#include "tests/support/give_up_ui.h"

#include "platform/system.h"

namespace {
// Ahead of any answer the test queued itself: the window now opening takes it.
void answer_first(ScriptedUi& ui, const std::string& kind, WindowResult result) {
  // Pushed at the front because ScriptedUi::next takes answers from there. Answers already queued
  // keep their order behind it.
  ui.answers.push_front(UiAnswer{kind, result, 0, {}, nullptr});
}
}  // namespace

WindowResult GiveUpUi::show_info_window(const InfoWindow& w) {
  // Cancel is given only where it is enabled, since ScriptedUi reports a failure for a cancel
  // without its button.
  answer_first(*this, "info", w.cancel_enabled ? WindowResult::cancel : WindowResult::ok);
  return ScriptedUi::show_info_window(w);
}

WindowResult GiveUpUi::show_question_window(const QuestionWindow& w) {
  answer_first(*this, "question", w.cancel_enabled ? WindowResult::cancel : WindowResult::no);
  return ScriptedUi::show_question_window(w);
}

int GiveUpUi::show_drive_choice(const DriveChoiceWindow& w) {
  // The choice is made by the index, which answer_first sets to 0 for no drive. The OK has no
  // effect on it.
  answer_first(*this, "drive_choice", WindowResult::ok);
  return ScriptedUi::show_drive_choice(w);
}

int GiveUpUi::show_backup_drive_choice(const DriveChoiceWindow& w) {
  answer_first(*this, "drive_choice", WindowResult::ok);
  return ScriptedUi::show_backup_drive_choice(w);
}

void GiveUpUi::show_drive_entry(const DriveEntryWindow& w) {
  // Cancel ends the entry loop of ScriptedUi before on_ok is called, so no text is tried.
  answer_first(*this, "drive_entry", WindowResult::cancel);
  ScriptedUi::show_drive_entry(w);
}

void GiveUpUi::show_table_viewer(const TableViewerWindow& w) {
  answer_first(*this, "table_viewer", WindowResult::cancel);
  ScriptedUi::show_table_viewer(w);
}

void GiveUpUi::pump() {
  ScriptedUi::pump();
  // ScriptedUi::pump only counts, so the clock has to be moved on here.
  platform::set_tick_count(platform::tick_count() + 1000);
}
