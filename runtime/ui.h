// The one door from the logic to the user interface. Logic computes every text, caption, enabled
// state and tone, then calls one of these operations; windows only show what they are given.
// All texts handed over are Windows-1252 bytes; an implementation converts them for display.
// Implementations: FltkUi (runtime/windows), ScriptedUi (tests/support), BatchUi (tools).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Drive choice windows Tsetupzeiglwsfrm and Tinputzeiglwsfrm: a radio group of letters.
struct DriveChoiceWindow {
  std::string label1;
  std::vector<std::string> items;    // "D   ", ...
};

// Drive entry window Tdatensicherlwfrm.
struct DriveEntryWindow {
  std::string label1;                // T9907
  std::string cancel_caption;        // "&" + T9603
  std::string proposal;              // initial text of Edit1
  // OK pressed with the field's text: true closes the window, false keeps it open.
  std::function<bool(const std::string&)> on_ok;
};

// Backup window Tdatensicherfrm.
struct BackupWindow {
  std::string caption;
  bool backing_up = false;           // placed at 210,164 instead of centred
  bool label4_visible = false;
  std::string label1;                // T9601, set when the timer fires
  std::string label4;                // T9901 + T9904, at most 160 characters
};

// Table viewer Tbtabfrm. The logic lays the window out, supplies every cell and reads the rows;
// the window only applies the geometry and paints. Grid rows: 0 the header, 1 .. n the list rows.
struct TableCellLook {
  std::string text;                  // as drawn
  int text_rgb = -1;                 // 0xRRGGBB; -1: the grid's own colour for the cell's state
  int back_rgb = -1;                 // -1: the grid's own (face colour in the header, highlight)
  bool italic = false;
  bool struck_out = false;
};

struct TableViewerWindow {
  std::string caption;
  std::string ende_caption, druck_caption, hilfe_caption;  // "&" + T9604, T9510, T9608
  bool print_enabled = false;
  bool help_enabled = false;
  bool pick_mode = false;            // whole rows selected; Enter, double click and F1 work
  bool grid_lines = false;
  int window_width = 0, window_height = 0;
  int grid_left = 2, grid_top = 48, grid_width = 0, grid_height = 0;
  bool horizontal_scroll = false, vertical_scroll = false;
  int visible_rows = 0;              // grid rows shown at once, header included
  std::vector<int> column_widths;    // pixels
  int button_ende_left = 176, button_druck_left = 328, button_hilfe_left = 480;
  std::vector<std::vector<std::string>> cells;  // [grid row][column]; column 0 keeps the row number
  int top_row = 0;                   // first scrolled row shown; 0 leaves the grid at its start
  int current_row = 1;
  // Look of a cell; `selected` when the cell is selected or focused. May end the program.
  std::function<TableCellLook(int row, int column, bool selected)> look;
  // A row picked by double click or Enter: true closes the window (exit_key and row are set).
  std::function<bool(int row, bool by_enter)> on_choose;
  std::function<void()> on_print;
  std::function<void()> on_help;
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
  // The setup window's status line (Label5).
  virtual void set_status(const std::string& text) = 0;
  // Processes all pending window events once.
  virtual void pump() = 0;
  // Sleeps until window events come or `timeout_ms` have passed, and processes what came.
  // May return early; the caller measures the time.
  virtual void wait_events(int32_t timeout_ms) = 0;
  // The application-wide cursor: wait cursor or arrow.
  virtual void set_wait_cursor(bool on) = 0;
  virtual WorkArea work_area() = 0;

  virtual WindowResult show_info_window(const InfoWindow& w) = 0;
  virtual WindowResult show_question_window(const QuestionWindow& w) = 0;
  virtual void show_help_window(const HelpWindow& w) = 0;
  virtual void show_closing_screen(const ClosingScreen& w) = 0;

  // Setup window (Tsetupfrm) controls used by the installation run.
  virtual std::string setup_letter() = 0;
  virtual void set_setup_letter(const std::string& text) = 0;
  virtual void focus_setup_letter() = 0;
  virtual void hide_setup_prompt() = 0;       // Label2 and Edit1
  virtual void disable_setup_buttons() = 0;   // k_esc, then k_ok
  virtual std::string setup_caption() = 0;

  // Returns the picked item from 1, or 0 when none was picked.
  virtual int show_drive_choice(const DriveChoiceWindow& w) = 0;
  // Tinputzeiglwsfrm, the backup drive choice: the same radio group in a wider window.
  virtual int show_backup_drive_choice(const DriveChoiceWindow& w) { return show_drive_choice(w); }
  virtual void show_drive_entry(const DriveEntryWindow& w) = 0;

  // Shows the window modally; its one-shot timer runs `work`, after which the window closes.
  virtual void run_backup_window(const BackupWindow& w, const std::function<void()>& work) = 0;
  // The backup window's progress bar and percent line. Window events are processed when some
  // milliseconds have passed since the last time, on the first call and at 100 %.
  virtual void show_progress(int percent, const std::string& line) = 0;
  // Conversion window Tumsetzroutfrm: shows, runs `work` from its 1000 ms timer, closes.
  virtual void run_conversion_window(const std::function<void()>& work) = 0;
  // Table viewer: modal; returns when it is closed by a choice, button_ende or the close box.
  virtual void show_table_viewer(const TableViewerWindow& w) = 0;
};

Ui& ui();
// Installs the interface the logic talks to (the program's, or a test's).
void set_ui(Ui* instance);
