// The shared part of the program's user interface on FLTK: message boxes, info, question and help
// windows, the closing screen, pump, cursor. Each subsystem's windows/ folder implements its own
// interface (FltkSetupUi, FltkBackupUi, FltkViewerUi, FltkConversionUi).
#pragma once

#include <string>

#include "runtime/ui.h"

class Fl_Input_;
class Fl_Widget;
class Fl_Window;

class FltkUi : public virtual Ui {
 public:
  void message_box(const std::string& text) override;
  void message_box_utf8(const std::string& utf8_text) override;
  void pump() override;
  void wait_events(int32_t timeout_ms) override;
  void set_wait_cursor(bool on) override;
  WorkArea work_area() override;

  WindowResult show_info_window(const InfoWindow& w) override;
  WindowResult show_question_window(const QuestionWindow& w) override;
  void show_help_window(const HelpWindow& w) override;
  void show_closing_screen(const ClosingScreen& w) override;
};

// Helpers shared by every window.
namespace fltk_ui {
// Application title: caption of plain message boxes.
extern const char* const application_title;
// The class (WM_CLASS, the desktop entry's StartupWMClass) and the icon (_NET_WM_ICON) of every
// window of the program; call once before the first window shows.
void set_window_identity();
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
}  // namespace fltk_ui
