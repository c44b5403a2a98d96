// Key handling shared by the windows: Enter on a focused button, and the keys of the message
// windows, which see keys before their controls.
#pragma once

#include <FL/Enumerations.H>

#include <functional>

class Fl_Button;
class Fl_Window;

namespace window_keys {

// The key of a key-down, shortcut or key-up event; 0 for other events.
int key_of(int event);
inline bool is_f1(int event) { return key_of(event) == FL_F + 1; }
// Escape and Enter act on key-down (and on the shortcut pass that follows an unhandled one).
bool is_press(int event, int key);
// Enter (key-down) while a push button of `w` has the focus presses that button (when it is
// active) and is used up: it never reaches the default button. Space is the button's own.
// Call first in the window's handle(). True when `event` was such an Enter.
bool enter_on_focused_button(Fl_Window* w, int event);
// Enter presses the focused button when it is active, else `default_button`.
void press_enter(Fl_Window* w, Fl_Button* default_button);
// The keys of an information or question window: F1 (down and up) asks for help whether or not
// the help button is enabled, Escape presses `cancel` only when it is enabled, Enter presses the
// focused or the default button. True when `event` was one of these keys.
bool handle_message_keys(Fl_Window* w, int event, Fl_Button* cancel, Fl_Button* default_button,
                         const std::function<void()>& help);

}  // namespace window_keys
