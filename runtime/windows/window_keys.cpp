// Key handling shared by the windows.
#include "runtime/windows/window_keys.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

namespace window_keys {

// Decides which button, if any, a key press triggers. handle_message_keys tries F1, then Escape,
// then Enter; Enter goes through press_enter, which prefers the focused push button to the default
// one. The results say whether the key was used up, not whether a callback ran.
int key_of(int event) {
  if (event == FL_KEYDOWN || event == FL_SHORTCUT || event == FL_KEYUP) return Fl::event_key();
  return 0;
}

bool is_press(int event, int key) {
  if (event != FL_KEYDOWN && event != FL_SHORTCUT) return false;
  const int k = Fl::event_key();
  if (key == FL_Enter) return k == FL_Enter || k == FL_KP_Enter;
  return k == key;
}

namespace {
// The focused push button of `w`, or nullptr. Radio and toggle buttons are not pressed by Enter.
Fl_Button* focused_push_button(Fl_Window* w) {
  Fl_Widget* f = Fl::focus();
  // The focus is global to the program and may lie in another window.
  if (f == nullptr || f->top_window() != w->top_window() || !w->contains(f)) return nullptr;
  auto* b = dynamic_cast<Fl_Button*>(f);
  if (b == nullptr || b->type() == FL_RADIO_BUTTON || b->type() == FL_TOGGLE_BUTTON) return nullptr;
  return b;
}
}  // namespace

bool enter_on_focused_button(Fl_Window* w, int event) {
  if (!is_press(event, FL_Enter)) return false;
  Fl_Button* b = focused_push_button(w);
  if (b == nullptr) return false;
  // An inactive button uses up Enter as well, so press_enter does not go on to the default button.
  if (b->active_r()) b->do_callback();
  return true;
}

void press_enter(Fl_Window* w, Fl_Button* default_button) {
  if (enter_on_focused_button(w, FL_KEYDOWN)) return;
  if (default_button != nullptr && default_button->active_r()) default_button->do_callback();
}

bool handle_message_keys(Fl_Window* w, int event, Fl_Button* cancel, Fl_Button* default_button,
                         const std::function<void()>& help) {
  if (is_f1(event)) {
    help();
    return true;
  }
  if (is_press(event, FL_Escape)) {
    // cancel must not be null; default_button may be, as press_enter checks it.
    if (cancel->active_r()) cancel->do_callback();
    return true;
  }
  if (is_press(event, FL_Enter)) {
    press_enter(w, default_button);
    return true;
  }
  return false;
}

}  // namespace window_keys
