// Window tests with nested modal windows. Each step waits until the window it acts on is up (a
// poll from the event loop, never a fixed delay), then acts. The poll is scheduled again before a
// step runs, so a step may open a modal window and the following steps act on it from inside
// that window's own event loop. A step that never becomes ready, or windows still up long after
// the last step, fail the test and are closed, so a test never hangs.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Long enough for a machine whose cores are both taken by something else.
constexpr double window_patience_s = 60.0;

// The modal window when it is on screen.
inline Fl_Window* shown_modal() {
  Fl_Window* m = Fl::modal();
  return m != nullptr && m->shown() ? m : nullptr;
}

inline bool a_modal_window_is_shown() { return shown_modal() != nullptr; }

// Ready when the modal window on screen is a W.
template <class W>
std::function<bool()> modal_is() {
  return [] { return dynamic_cast<W*>(shown_modal()) != nullptr; };
}

// Ready when a window on screen is a W (for windows that are not modal).
template <class W>
W* shown_window() {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
    if (auto* found = dynamic_cast<W*>(w); found != nullptr && found->shown()) return found;
  return nullptr;
}
template <class W>
std::function<bool()> window_is_up() {
  return [] { return shown_window<W>() != nullptr; };
}

// Ready when the modal window on screen has this caption.
inline std::function<bool()> modal_captioned(std::string caption) {
  return [caption = std::move(caption)] {
    const Fl_Window* m = shown_modal();
    return m != nullptr && m->label() != nullptr && caption == m->label();
  };
}

// Whether every event the X server has for us has been handled: a key a person presses comes
// after the focus changes that closing or opening a window has already caused.
inline bool x_events_settled() {
  if (fl_display == nullptr) return true;
  XSync(fl_display, False);
  return XQLength(fl_display) == 0;
}

// Runs the event loop until `done` holds or the patience runs out; returns `done()`.
inline bool pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(window_patience_s);
  while (!done() && std::chrono::steady_clock::now() < deadline) Fl::wait(0.01);
  return done();
}

class WindowSteps {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
    // A step alone acts as soon as a modal window is on screen.
    template <class Act, class = std::enable_if_t<std::is_void_v<std::invoke_result_t<Act>>>>
    Step(Act act) : ready(a_modal_window_is_shown), act(std::move(act)) {}  // NOLINT: implicit on purpose
    template <class Ready, class Act>
    Step(Ready ready, Act act) : ready(std::move(ready)), act(std::move(act)) {}
  };

  explicit WindowSteps(std::vector<Step> steps) : steps_(std::move(steps)) {}
  ~WindowSteps() { Fl::remove_timeout(poll, this); }
  WindowSteps(const WindowSteps&) = delete;
  WindowSteps& operator=(const WindowSteps&) = delete;

  // Starts polling; the steps then run inside whatever event loop is running.
  void start() {
    since_ = clock::now();
    Fl::add_timeout(poll_s, poll, this);
  }
  bool finished() const { return next_ == steps_.size(); }

 private:
  using clock = std::chrono::steady_clock;
  static constexpr double poll_s = 0.01;

  bool out_of_patience() const {
    return clock::now() - since_ > std::chrono::duration<double>(window_patience_s);
  }

  static void poll(void* self) {
    auto* s = static_cast<WindowSteps*>(self);
    if (s->giving_up_) {
      close_every_window();
    } else if (s->finished()) {
      if (Fl::first_window() != nullptr && s->out_of_patience()) {
        ADD_FAILURE() << "windows still open " << window_patience_s << " s after the last step";
        s->giving_up_ = true;
      }
    } else if (!x_events_settled() || !s->steps_[s->next_].ready()) {
      if (s->out_of_patience()) {
        ADD_FAILURE() << "step " << s->next_ + 1 << " of " << s->steps_.size() << " waited "
                      << window_patience_s << " s for its window; the modal window is "
                      << (shown_modal() != nullptr && shown_modal()->label() != nullptr
                              ? shown_modal()->label()
                              : "none");
        s->giving_up_ = true;
      }
    } else {
      const std::size_t i = s->next_++;
      s->since_ = clock::now();
      Fl::add_timeout(poll_s, poll, s);  // before the act: it may run a nested modal loop
      s->steps_[i].act();
      return;
    }
    Fl::repeat_timeout(poll_s, poll, s);
  }

  // Keeps closing whatever is up until the test's modal calls return.
  static void close_every_window() {
    while (Fl::first_window() != nullptr) Fl::first_window()->hide();
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  clock::time_point since_;
  bool giving_up_ = false;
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
