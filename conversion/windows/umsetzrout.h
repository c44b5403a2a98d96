// The conversion window: a navy note asking for patience whose one-shot timer runs the
// conversion, then closes the window. No buttons, no close box; the user only waits.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <functional>

class Tumsetzroutfrm : public Fl_Window {
 public:
  static constexpr double timer1_interval_s = 1.0;

  explicit Tumsetzroutfrm(std::function<void()> work);
  ~Tumsetzroutfrm() override;

  Fl_Box* Label1 = nullptr;

 private:
  static void Timer1(void* self);
  void Timer1Timer();

  std::function<void()> work_;
};
