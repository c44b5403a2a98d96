// The scripted user interface of the logic tests.
#include "tests/support/scripted_ui.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/system.h"
#include "runtime/text.h"

// Appends at the back, so a test queues its answers in the order the windows will open. An answer
// with an action has to be put into answers directly, as none can be given here.
void ScriptedUi::answer(const std::string& kind, WindowResult result, int index,
                        const std::string& text) {
  answers.push_back(UiAnswer{kind, result, index, text, nullptr});
}

std::vector<UiEvent> ScriptedUi::of_kind(const std::string& kind) const {
  std::vector<UiEvent> out;
  for (const auto& e : events)
    if (e.kind == kind) out.push_back(e);
  return out;
}

// Both conditions must hold for the same event. Only the text is searched, not caption or detail,
// and an empty text_part matches any event of the kind.
bool ScriptedUi::saw(const std::string& kind, const std::string& text_part) const {
  for (const auto& e : events)
    if (e.kind == kind && e.text.find(text_part) != std::string::npos) return true;
  return false;
}

// Every answered window gets its answer here, after it has been recorded. The text serves only the
// failure messages.
UiAnswer ScriptedUi::next(const std::string& kind, const std::string& text) {
  if (answers.empty()) {
    ADD_FAILURE() << "modal window '" << kind << "' (" << text << ") has no scripted answer";
    throw UnansweredWindow(kind + ": " + text);
  }
  // Copied and removed before the action runs, so an action that opens another window or queues
  // answers does not meet this one again.
  UiAnswer a = answers.front();
  answers.pop_front();
  // The kinds must agree, which keeps the script in step with the program: an answer meant for a
  // question is never given to an info window. The mismatched answer is used up all the same.
  if (a.kind != kind) {
    ADD_FAILURE() << "expected window '" << a.kind << "' but '" << kind << "' (" << text
                  << ") opened";
    throw UnansweredWindow(kind + ": " + text);
  }
  if (a.action) a.action();
  return a;
}

// Gives a fixed two-part detail: cancel enabled and help disabled reads "cancel,-".
static std::string buttons(bool cancel, bool help) {
  return std::string(cancel ? "cancel" : "-") + "," + (help ? "help" : "-");
}

void ScriptedUi::message_box(const std::string& text) {
  events.push_back({"message_box", "TELMOR-Setup", to_utf8(text), {}});
}

void ScriptedUi::set_status(const std::string& text) {
  events.push_back({"status", {}, to_utf8(text), {}});
}

void ScriptedUi::note(const std::string& text) { events.push_back({"note", {}, to_utf8(text), {}}); }

void ScriptedUi::pump() { ++pumps; }

void ScriptedUi::wait_events(int32_t timeout_ms) {
  // A wait counts as a pump as well, so pumps covers both ways of waiting.
  ++pumps;
  waits.push_back(timeout_ms);
  platform::set_tick_count(platform::tick_count() + static_cast<uint32_t>(timeout_ms));
}

void ScriptedUi::set_wait_cursor(bool on) {
  wait_cursor = on;
  events.push_back({"cursor", {}, on ? "wait" : "arrow", {}});
}

WindowResult ScriptedUi::show_info_window(const InfoWindow& w) {
  // Runs before the window is recorded, so events it causes stand ahead of the window's own event.
  if (w.before_show) w.before_show();
  events.push_back({"info", to_utf8(w.caption), to_utf8(w.text),
                    buttons(w.cancel_enabled, w.help_enabled) + (w.error_style ? ",error" : "")});
  UiAnswer a = next("info", events.back().text);
  // The failure is not fatal: the cancel is still returned and the program under test goes on with
  // it.
  if (a.result == WindowResult::cancel && !w.cancel_enabled) {
    ADD_FAILURE() << "cancel answered on an info window without an enabled cancel button";
  }
  return a.result;
}

WindowResult ScriptedUi::show_question_window(const QuestionWindow& w) {
  if (w.before_show) w.before_show();
  // The detail ends with the default button, so a window with both buttons enabled and No as
  // default reads "cancel,help,no".
  events.push_back({"question", to_utf8(w.caption), to_utf8(w.text),
                    buttons(w.cancel_enabled, w.help_enabled) + (w.default_yes ? ",yes" : ",no")});
  UiAnswer a = next("question", events.back().text);
  if (a.result == WindowResult::cancel && !w.cancel_enabled) {
    ADD_FAILURE() << "cancel answered on a question window without an enabled cancel button";
  }
  return a.result;
}

// Takes no answer from the queue, so a test that opens help, for instance from an action, need not
// script its closing.
void ScriptedUi::show_help_window(const HelpWindow& w) {
  std::string all;
  for (const auto& line : w.lines) all += to_utf8(line) + "\n";
  events.push_back({"help", to_utf8(w.caption), all, to_utf8(w.close_caption)});
}

void ScriptedUi::show_closing_screen(const ClosingScreen& w) {
  events.push_back({"closing", to_utf8(w.caption), to_utf8(w.label1),
                    w.wide_desktop ? "808x580" : "maximised"});
}

void ScriptedUi::set_setup_letter(const std::string& text) { letter = to_utf8(text); }
void ScriptedUi::focus_setup_letter() { events.push_back({"focus_letter", {}, {}, {}}); }
void ScriptedUi::hide_setup_prompt() { events.push_back({"hide_prompt", {}, {}, {}}); }
void ScriptedUi::disable_setup_buttons() { events.push_back({"disable_buttons", {}, {}, {}}); }
// The caption is held as UTF-8 for the tests and handed out in code page 1252, the reverse of the
// to_utf8 applied to recorded texts.
std::string ScriptedUi::setup_caption() { return cp1252(caption); }

// Items are recorded in brackets without a separator, so A: and C: read "[A:][C:]". Only the
// answer's index is used; its result is ignored.
int ScriptedUi::drive_choice(const std::string& label1, const std::vector<std::string>& items) {
  std::string shown;
  for (const auto& i : items) shown += "[" + to_utf8(i) + "]";
  events.push_back({"drive_choice", {}, to_utf8(label1), shown});
  return next("drive_choice", events.back().text).index;
}

int ScriptedUi::show_drive_choice(const DriveChoiceWindow& w) { return drive_choice(w.label1, w.items); }

int ScriptedUi::show_backup_drive_choice(const DriveChoiceWindow& w) {
  return drive_choice(w.label1, w.items);
}

void ScriptedUi::show_drive_entry(const DriveEntryWindow& w) {
  // A proposal still to come is there before the person answers (the window's OK waits for it).
  std::string proposal = w.proposal;
  if (w.proposal_later) {
    std::optional<std::string> later;
    // Asks again until a value comes, so a proposal_later that never yields one would keep the
    // test here. An empty string is a value too and ends the wait.
    while (!(later = w.proposal_later(1000))) {
    }
    proposal = *later;
  }
  // Recorded once, before the first answer; refused entries add no further event.
  events.push_back({"drive_entry", {}, to_utf8(w.label1), to_utf8(proposal)});
  // Each text that on_ok refuses takes one more answer. If "X" is refused and "C" accepted, the
  // test must queue two drive_entry answers.
  for (;;) {
    UiAnswer a = next("drive_entry", events.back().text);
    if (a.result != WindowResult::ok) return;
    if (w.on_ok(cp1252(a.text))) return;
  }
}

void ScriptedUi::run_backup_window(const BackupWindow& w, const std::function<void()>& work) {
  events.push_back({"backup_window", to_utf8(w.caption), {},
                    std::string(w.backing_up ? "backup" : "restore") +
                        (w.label4_visible ? ",label4" : "")});
  // Runs on the caller's stack between the two events. If work throws, the closed event is not
  // recorded.
  work();
  events.push_back({"backup_window_closed", {}, {}, {}});
}

// Counts as a pump, and the percent goes both into progress and, as text, into the event's detail.
void ScriptedUi::show_progress(int percent, const std::string& line) {
  progress.push_back(percent);
  ++pumps;
  events.push_back({"progress", {}, to_utf8(line), std::to_string(percent)});
}

void ScriptedUi::run_conversion_window(const std::function<void()>& work) {
  events.push_back({"conversion_window", {}, {}, {}});
  work();
  events.push_back({"conversion_window_closed", {}, {}, {}});
}

void ScriptedUi::show_table_viewer(const TableViewerWindow& w) {
  std::string rows;
  for (std::size_t r = 0; r < w.cells.size(); ++r) {
    for (std::size_t c = 0; c < w.cells[r].size(); ++c) {
      if (c > 0) rows += "|";
      // Takes the text from look, not from the cell itself, so the record holds what the window
      // would draw. Cells only gives the number of rows and columns.
      rows += to_utf8(w.look(static_cast<int>(r), static_cast<int>(c), false).text);
    }
    rows += "\n";
  }
  // The parts keep their places, with "-" for a mode that is off: pick mode without print, with
  // help, on row 3 reads "pick,-,help,current=3".
  events.push_back({"table_viewer", to_utf8(w.caption), rows,
                    std::string(w.pick_mode ? "pick" : "-") + (w.print_enabled ? ",print" : ",-") +
                        (w.help_enabled ? ",help" : ",-") +
                        ",current=" + std::to_string(w.current_row)});
  // A choice closes the viewer only when on_choose returns true; otherwise the next queued answer
  // is taken. Any result but ok and yes closes it without a call.
  for (;;) {
    UiAnswer a = next("table_viewer", events.back().text);
    if (a.result != WindowResult::ok && a.result != WindowResult::yes) return;
    if (w.on_choose(a.index, a.result == WindowResult::yes)) return;
  }
}
