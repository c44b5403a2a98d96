// Key handling shared by the runtime's message windows.
#include "runtime/windows/window_keys.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

namespace window_keys {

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

void press_enter(Fl_Window*, Fl_Button* default_button, Fl_Button* const* buttons, int count) {
  for (int i = 0; i < count; ++i) {
    if (buttons[i] != nullptr && Fl::focus() == buttons[i]) {
      if (buttons[i]->active_r()) buttons[i]->do_callback();
      return;
    }
  }
  if (default_button != nullptr && default_button->active_r()) default_button->do_callback();
}

bool handle_message_keys(Fl_Window* w, int event, Fl_Button* cancel, Fl_Button* default_button,
                         Fl_Button* const* buttons, int count, const std::function<void()>& help) {
  if (is_f1(event)) {
    help();
    return true;
  }
  if (is_press(event, FL_Escape)) {
    if (cancel->active_r()) cancel->do_callback();
    return true;
  }
  if (is_press(event, FL_Enter)) {
    press_enter(w, default_button, buttons, count);
    return true;
  }
  return false;
}

}  // namespace window_keys
