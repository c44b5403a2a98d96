// The program's user interface on FLTK. Each subsystem defines the members for its own windows
// in its windows/ folder (setup window: installer/windows, backup window: backup/windows, ...);
// this folder holds the shared ones.
#pragma once

#include <functional>
#include <string>

#include "runtime/ui.h"

class Fl_Input_;
class Fl_Widget;
class Fl_Window;

class FltkUi : public Ui {
 public:
  void message_box(const std::string& text) override;
  void set_status(const std::string& text) override;
  void pump() override;
  void wait_events(int32_t timeout_ms) override;
  void set_wait_cursor(bool on) override;
  WorkArea work_area() override;

  WindowResult show_info_window(const InfoWindow& w) override;
  WindowResult show_question_window(const QuestionWindow& w) override;
  void show_help_window(const HelpWindow& w) override;
  void show_closing_screen(const ClosingScreen& w) override;

  std::string setup_letter() override;
  void set_setup_letter(const std::string& text) override;
  void focus_setup_letter() override;
  void hide_setup_prompt() override;
  void disable_setup_buttons() override;
  std::string setup_caption() override;

  int show_drive_choice(const DriveChoiceWindow& w) override;
  int show_backup_drive_choice(const DriveChoiceWindow& w) override;  // backup/windows
  void show_drive_entry(const DriveEntryWindow& w) override;

  void run_backup_window(const BackupWindow& w, const std::function<void()>& work) override;
  void show_progress(int percent, const std::string& line) override;
  void run_conversion_window(const std::function<void()>& work) override;
  void show_table_viewer(const TableViewerWindow& w) override;  // viewer/windows
};

// Helpers shared by every window.
namespace fltk_ui {
// Application title: caption of plain message boxes.
extern const char* const application_title;
// Shows `w` modally over the current modal window and returns when it is hidden (modal windows
// nest). The widget that had the focus before gets it back: no window manager is needed for that.
void run_modal(Fl_Window* w);
// Gives `field` the focus with its whole text selected, so that a typed letter replaces it.
void focus_field(Fl_Input_* field);
// Places a window with the given client size centred on the screen's work area.
void centre(Fl_Window* w);
// The cursor every shown window gets (wait cursor or arrow).
void apply_cursor(Fl_Window* w);
// Text fields set their own cursor when the mouse enters, moves or leaves; the application-wide
// cursor (arrow or wait cursor) holds over them too. Call after the field's own handling.
void keep_application_cursor(Fl_Widget* field, int event);
// UTF-8 text of Windows-1252 bytes, kept alive for FLTK labels (copy_label does the same).
std::string u8(const std::string& cp1252_text);
// Where set_status writes: the setup window's Label5 registers itself here.
extern std::function<void(const std::string&)> status_sink;
}  // namespace fltk_ui
