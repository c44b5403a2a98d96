// The door from the logic to the user interface: what every subsystem uses. The windows of one
// subsystem have their own interface in its folder (installer/setup_ui.h, backup/backup_ui.h,
// viewer/viewer_ui.h, conversion/conversion_ui.h), installed the same way.
// Logic computes every text, caption, enabled state and tone, then calls one of these operations;
// windows only show what they are given. All texts handed over are Windows-1252 bytes; an
// implementation converts them for display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

enum class WindowResult { ok, cancel, yes, no, closed };

// Information window Tinfofrm.
struct InfoWindow {
  std::string caption;
  std::string text;
  bool error_style = false;          // error colours and bold text
  std::string cancel_caption;        // "&" + T9603
  std::string help_caption;          // "&" + T9608
  bool cancel_enabled = false;
  bool help_enabled = false;
  std::function<void()> on_help;     // help button or F1 (F1 works with a disabled button too)
  std::function<void()> before_show; // runs when the window is built, before it shows (tones)
};

// Question window Tfragefrm.
struct QuestionWindow {
  std::string caption;
  std::string text;
  std::string yes_caption, no_caption, cancel_caption, help_caption;
  bool cancel_enabled = false;
  bool help_enabled = false;
  bool default_yes = false;          // which of yes and no gets the focus
  std::function<void()> on_help;
  std::function<void()> before_show;
};

// Help window Thilfefrm.
struct HelpWindow {
  std::string caption;
  std::array<std::string, 10> lines;
  std::string close_caption;
};

// Closing screen Tendebildfrm.
struct ClosingScreen {
  std::string caption;
  std::string label1;                // T9610
  int close_after_ms = 2000;
  bool wide_desktop = true;          // 808 x 580 window, else maximised
};

struct WorkArea {
  int width = 0;
  int height = 0;
};

class Ui {
 public:
  virtual ~Ui() = default;

  // Plain message box: one OK button, the application title as caption.
  virtual void message_box(const std::string& text) = 0;
  // The same box for a UTF-8 text that names a host path as it is on disk, which Windows-1252
  // may not hold (a refused start folder). Without a UTF-8 road of its own, an interface gets the
  // text converted.
  virtual void message_box_utf8(const std::string& utf8_text);
  // Processes all pending window events once.
  virtual void pump() = 0;
  // Sleeps until window events come or `timeout_ms` have passed, and processes what came.
  // May return early; the caller measures the time.
  virtual void wait_events(int32_t timeout_ms) = 0;
  // False when nobody looks at the run (an unattended installation): the pauses that keep a
  // line or a window readable are skipped.
  virtual bool paces_for_a_person() { return true; }
  // The application-wide cursor: wait cursor or arrow.
  virtual void set_wait_cursor(bool on) = 0;
  virtual WorkArea work_area() = 0;
  // A fact for the run log that no window shows (the file behind a fatal stop); unattended runs
  // also write it to stderr. Without a log it goes nowhere.
  virtual void note(const std::string&) {}
  // A fact for the run log alone (UTF-8), shown nowhere else. Without a log it goes nowhere.
  virtual void log_only(const std::string&) {}

  virtual WindowResult show_info_window(const InfoWindow& w) = 0;
  virtual WindowResult show_question_window(const QuestionWindow& w) = 0;
  virtual void show_help_window(const HelpWindow& w) = 0;
  virtual void show_closing_screen(const ClosingScreen& w) = 0;
};

Ui& ui();
// Installs the interface the logic talks to (the program's, or a test's).
void set_ui(Ui* instance);

[[noreturn]] void no_ui_installed(const char* interface_name);

// Where one interface is installed; reaching it while none is installed ends the program.
template <class Interface>
class UiSlot {
 public:
  explicit constexpr UiSlot(const char* name) : name_(name) {}
  Interface& get() const {
    if (current_ == nullptr) no_ui_installed(name_);
    return *current_;
  }
  void set(Interface* instance) { current_ = instance; }

 private:
  const char* name_;
  Interface* current_ = nullptr;
};
