// Information window Tinfofrm: a message, OK, an optional cancel and help button, a picture.
// Used for information, error and ready-made texts (runtime/messages.cpp decides what it shows).
#pragma once

#include <FL/Fl_Double_Window.H>

#include <functional>
#include <string>

#include "runtime/ui.h"

class Fl_Box;
class Fl_Button;
class Fl_Return_Button;

class Tinfofrm : public Fl_Double_Window {
 public:
  explicit Tinfofrm(const InfoWindow& w);
  int handle(int event) override;
  void show() override;

  // First activation: the focus goes to button_ok.
  void FormActivate();
  void button_okClick();
  void button_escClick();
  void button_HilfeClick();

  // Controls in declaration order.
  Fl_Return_Button* button_ok;
  Fl_Button* button_esc;
  Fl_Box* Label1;
  Fl_Button* button_Hilfe;
  Fl_Box* Image1;

  WindowResult result = WindowResult::ok;
  // Runs right before the window is shown (the signal tone).
  std::function<void()> before_show;

 private:
  std::function<void()> on_help_;
  // The button that last had the focus while the window handled an event; it gets it back.
  Fl_Widget* user_focus_ = nullptr;
};
