// A user interface for logic tests: records every operation and answers modal windows from a
// queue. A modal window without a queued answer fails the test and throws, so nothing hangs.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "installer/program_ui.h"

// One recorded operation. Texts are UTF-8 (converted at this boundary, as on screen).
struct UiEvent {
  std::string kind;      // "message_box", "status", "info", "question", "help", "closing", ...
  std::string caption;
  std::string text;
  std::string detail;    // kind-specific: enabled buttons, items, percent ...
};

// A queued answer: the window kind it is meant for, the button, and text to type.
struct UiAnswer {
  std::string kind;
  WindowResult result = WindowResult::ok;
  int index = 0;               // drive choice: the item picked (from 1), 0 none
  std::string text;            // drive entry: the text typed
  std::function<void()> action;  // run while the window is "on screen" (e.g. press F1)
};

struct UnansweredWindow : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedUi : public ProgramUi {
 public:
  std::vector<UiEvent> events;
  std::deque<UiAnswer> answers;
  std::string letter = "C";     // the setup window's Edit1
  std::string caption = "Installationsprogramm für TELMOR Quendora";
  WorkArea area{1280, 1024};
  bool wait_cursor = false;
  int pumps = 0;
  std::vector<int32_t> waits;  // the time-outs of wait_events, in order
  std::vector<int> progress;   // percents shown

  void answer(const std::string& kind, WindowResult result = WindowResult::ok, int index = 0,
              const std::string& text = {});
  // Events of one kind, in order.
  std::vector<UiEvent> of_kind(const std::string& kind) const;
  bool saw(const std::string& kind, const std::string& text_part) const;

  void message_box(const std::string& text) override;
  void set_status(const std::string& text) override;
  void pump() override;
  // Nothing ever comes: records the time-out and moves the tick counter on by it.
  void wait_events(int32_t timeout_ms) override;
  void set_wait_cursor(bool on) override;
  WorkArea work_area() override { return area; }
  void note(const std::string& text) override;
  WindowResult show_info_window(const InfoWindow& w) override;
  WindowResult show_question_window(const QuestionWindow& w) override;
  void show_help_window(const HelpWindow& w) override;
  void show_closing_screen(const ClosingScreen& w) override;
  std::string setup_letter() override { return letter; }
  void set_setup_letter(const std::string& text) override;
  void focus_setup_letter() override;
  void hide_setup_prompt() override;
  void disable_setup_buttons() override;
  std::string setup_caption() override;
  int show_drive_choice(const DriveChoiceWindow& w) override;
  void show_drive_entry(const DriveEntryWindow& w) override;
  int show_backup_drive_choice(const DriveChoiceWindow& w) override;
  void run_backup_window(const BackupWindow& w, const std::function<void()>& work) override;
  void show_progress(int percent, const std::string& line) override;
  void run_conversion_window(const std::function<void()>& work) override;
  // Records "table_viewer" (caption, the rows as drawn, "|" between columns, one line each; detail:
  // the modes and current row). Answer ok with index = the grid row picked by double click, yes
  // with index = the row picked by Enter, cancel or closed = button_ende or the close box.
  void show_table_viewer(const TableViewerWindow& w) override;

 private:
  UiAnswer next(const std::string& kind, const std::string& text);
  // Both drive choice windows are recorded and answered as "drive_choice".
  int drive_choice(const std::string& label1, const std::vector<std::string>& items);
};

// Installs a fresh ScriptedUi for the life of a test.
struct ScopedScriptedUi {
  ScriptedUi ui;
  ScopedScriptedUi() { ui.install(); }
  ~ScopedScriptedUi() { ScriptedUi::uninstall(); }
};
