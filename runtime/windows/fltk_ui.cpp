// The shared members of the FLTK user interface: message box, event pump, cursor, work area.
#include "runtime/windows/fltk_ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "runtime/text.h"
#include "runtime/windows/buttons.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/pictures.h"
#include "runtime/windows/scale.h"
#include "runtime/windows/window_frame.h"

namespace fltk_ui {

const char* const application_title = "TELMOR-Setup";

namespace {
bool wait_cursor_on = false;
}

void set_window_identity() {
  Fl_Window::default_xclass(application_title);
  Fl_Window::default_icon(window_icon());
}

void apply_cursor(Fl_Window* w) { w->cursor(wait_cursor_on ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT); }

void keep_application_cursor(Fl_Widget* field, int event) {
  if ((event == FL_ENTER || event == FL_MOVE || event == FL_LEAVE) && field->window() != nullptr)
    apply_cursor(field->window());
}

namespace {

// Without a window manager X may take the keyboard focus from a window (the window under a
// closing one loses it with the pointer), and FLTK then leaves no widget focused: a key would
// reach the window as a bare shortcut. A key for a window without a focused widget first gives
// the window its focus back; the window's own focus handling puts it where it was.
int dispatch(int event, Fl_Window* w) {
  const bool key = event == FL_KEYDOWN || event == FL_KEYUP || event == FL_SHORTCUT;
  if (key && w != nullptr && w->shown() && (Fl::modal() == nullptr || Fl::modal() == w)) {
    Fl_Widget* f = Fl::focus();
    if (f == nullptr || f->top_window() != w) w->take_focus();
  }
  return Fl::handle_(event, w);
}

}  // namespace

void run_modal(Fl_Window* w) {
  static const bool dispatch_installed = (Fl::event_dispatch(dispatch), true);
  (void)dispatch_installed;
  Fl_Widget* focused = Fl::focus();
  // A stale pointer must never be followed, even though the window below outlives this one.
  Fl_Widget_Tracker still_there(focused);
  scale::scale_window(w);
  w->set_modal();
  w->show();
  apply_frame(w, frame_of(w, Frame::dialog));
  apply_cursor(w);
  while (w->shown()) Fl::wait();
  forget_frame(w);
  if (focused == nullptr || still_there.deleted() || Fl::focus() == focused) return;
  Fl_Window* below = focused->top_window();
  if (below == nullptr || !below->shown()) return;
  if (Fl::modal() != nullptr && Fl::modal() != below) return;
  if (!focused->take_focus()) below->take_focus();
}

void focus_field(Fl_Input_* field) {
  field->take_focus();
  field->position(field->size(), 0);
}

void centre(Fl_Window* w) {
  int x, y, sw, sh;
  Fl::screen_work_area(x, y, sw, sh);
  w->position(x + (sw - w->w()) / 2, y + (sh - w->h()) / 2);
}

std::string u8(const std::string& cp1252_text) { return to_utf8(cp1252_text); }

}  // namespace fltk_ui

namespace {

// A plain message box: the application title as caption, the text, one OK button; centred.
class MessageBox : public Fl_Double_Window {
 public:
  static constexpr int margin = 20;
  static constexpr int widest_text = 560;
  static constexpr int button_width = 90;
  static constexpr int button_height = 26;
  static constexpr int text_size = font_size::toolkit_default;

  explicit MessageBox(const std::string& utf8_label) : Fl_Double_Window(100, 100) {
    label(fltk_ui::application_title);
    set_frame(this, Frame::closable);
    fl_open_display();
    fl_font(FL_HELVETICA, text_size);
    int tw = 0, th = 0;
    fl_measure(utf8_label.c_str(), tw, th);
    if (tw > widest_text) {
      tw = widest_text;
      th = 0;
      fl_measure(utf8_label.c_str(), tw, th);
    }
    tw += 10;  // FLTK insets a left-aligned label by 3 pixels a side: the line must not wrap
    const int width = std::max(tw, 2 * button_width) + 2 * margin;
    const int height = margin + th + margin + button_height + margin / 2;
    size(width, height);
    size_range(width, height, width, height);

    text = new Fl_Box(margin, margin, width - 2 * margin, th);
    text->copy_label(utf8_label.c_str());
    text->labelsize(text_size);
    text->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
    ok = new EnterButton((width - button_width) / 2, height - margin / 2 - button_height,
                         button_width, button_height, "OK");
    ok->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
    end();
    fltk_ui::centre(this);
  }

  void show() override {
    const bool first = !shown();
    Fl_Double_Window::show();
    if (first) ok->take_focus();
  }

  Fl_Box* text = nullptr;
  Fl_Return_Button* ok = nullptr;
};

}  // namespace

void FltkUi::message_box(const std::string& text) { message_box_utf8(fltk_ui::u8(text)); }

void FltkUi::message_box_utf8(const std::string& utf8_text) {
  // The box draws its text as a label: an "@" (an archive name may hold one) must be doubled.
  MessageBox box(utf8_label_text(utf8_text));
  fltk_ui::run_modal(&box);
}

void FltkUi::pump() { Fl::check(); }

void FltkUi::wait_events(int32_t timeout_ms) { Fl::wait(timeout_ms / 1000.0); }

void FltkUi::set_wait_cursor(bool on) {
  fltk_ui::wait_cursor_on = on;
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) fltk_ui::apply_cursor(w);
  Fl::check();
}

// In designed pixels: the layouts computed from it are scaled like every designed size.
WorkArea FltkUi::work_area() {
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h);
  return WorkArea{scale::designed(w), scale::designed(h)};
}
