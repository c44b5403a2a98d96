// The shared members of the FLTK user interface: message box, status line, event pump, cursor.
#include "runtime/windows/fltk_ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "runtime/text.h"
#include "runtime/windows/label_text.h"

namespace fltk_ui {

const char* const application_title = "TELMOR-Setup";

namespace {
bool wait_cursor_on = false;
}

void apply_cursor(Fl_Window* w) { w->cursor(wait_cursor_on ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT); }

void keep_application_cursor(Fl_Widget* field, int event) {
  if ((event == FL_ENTER || event == FL_MOVE || event == FL_LEAVE) && field->window() != nullptr)
    apply_cursor(field->window());
}

void run_modal(Fl_Window* w) {
  w->set_modal();
  w->show();
  apply_cursor(w);
  while (w->shown()) Fl::wait();
}

void centre(Fl_Window* w) {
  int x, y, sw, sh;
  Fl::screen_work_area(x, y, sw, sh);
  w->position(x + (sw - w->w()) / 2, y + (sh - w->h()) / 2);
}

std::string u8(const std::string& cp1252_text) { return to_utf8(cp1252_text); }

// The setup window registers its status label here when it is built.
std::function<void(const std::string&)> status_sink;

}  // namespace fltk_ui

void FltkUi::message_box(const std::string& text) {
  fl_message_title(fltk_ui::application_title);
  // The box draws its text as a label: an "@" (an archive name may hold one) must be doubled.
  fl_message("%s", label_text(text).c_str());
}

void FltkUi::set_status(const std::string& text) {
  if (fltk_ui::status_sink) fltk_ui::status_sink(text);
}

void FltkUi::pump() { Fl::check(); }

void FltkUi::set_wait_cursor(bool on) {
  fltk_ui::wait_cursor_on = on;
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) fltk_ui::apply_cursor(w);
  Fl::check();
}

WorkArea FltkUi::work_area() {
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h);
  return WorkArea{w, h};
}
