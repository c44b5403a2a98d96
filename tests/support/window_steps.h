// Window tests with nested modal windows. Each step runs from a timer a little after the one
// before; the next step is scheduled before a step runs, so a step may open a modal window and
// the following steps act on it from inside that window's own event loop.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

class WindowSteps {
 public:
  explicit WindowSteps(std::vector<std::function<void()>> steps, double pause = 0.15)
      : steps_(std::move(steps)), pause_(pause) {}
  ~WindowSteps() {
    Fl::remove_timeout(run_next, this);
    Fl::remove_timeout(give_up, this);
  }

  // Schedules the first step; the steps then run inside whatever event loop is running. A test
  // whose steps did not close its windows has them closed after a while instead of hanging.
  void start() {
    Fl::add_timeout(pause_, run_next, this);
    Fl::add_timeout(pause_ * static_cast<double>(steps_.size()) + 5.0, give_up, this);
  }
  bool finished() const { return next_ == steps_.size(); }

 private:
  static void run_next(void* self) {
    auto* s = static_cast<WindowSteps*>(self);
    if (s->next_ == s->steps_.size()) return;
    const std::size_t i = s->next_++;
    if (s->next_ < s->steps_.size()) Fl::add_timeout(s->pause_, run_next, s);
    s->steps_[i]();
  }

  static void give_up(void*) {
    while (Fl::first_window() != nullptr) Fl::first_window()->hide();
  }

  std::vector<std::function<void()>> steps_;
  double pause_;
  std::size_t next_ = 0;
};

// A key pressed as X delivers it to `to` (by default the window that is up: the modal one),
// which passes it to the focused widget and its parents, then as a shortcut.
// `text` is what the key types ("d" for the key d).
inline int key_press(int key, Fl_Window* to = nullptr, const char* text = "") {
  if (to == nullptr) to = Fl::modal() != nullptr ? Fl::modal() : Fl::first_window();
  Fl::e_keysym = key;
  Fl::e_state = 0;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::strlen(text));
  return Fl::handle(FL_KEYDOWN, to);
}

// A left click in the middle of `w`, delivered to its window as X delivers it: FLTK drops it
// when another window is the modal one.
inline void click(Fl_Widget* w) {
  Fl_Window* win = w->window();
  Fl::e_x = w->x() + w->w() / 2;
  Fl::e_y = w->y() + w->h() / 2;
  Fl::e_x_root = win->x() + Fl::e_x;
  Fl::e_y_root = win->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_is_click = 1;
  Fl::e_clicks = 0;
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_PUSH, win);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, win);
}
