// Question window Tfragefrm: a question with yes, no, an optional cancel and a help button.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <functional>

#include "runtime/ui.h"

class Fl_Box;
class Fl_Button;

class Tfragefrm : public Fl_Double_Window {
 public:
  explicit Tfragefrm(const QuestionWindow& w);
  int handle(int event) override;
  void show() override;

  void button_jaClick();
  void button_neinClick();
  void button_escClick();
  void button_HilfeClick();
  // On every activation: the focus goes to the default answer's button.
  void FormActivate();

  Fl_Box* Label1;
  Fl_Button* button_ja;
  Fl_Button* button_nein;
  Fl_Button* button_esc;
  Fl_Button* button_Hilfe;
  Fl_Box* Image1;

  WindowResult result = WindowResult::cancel;
  std::function<void()> before_show;

 private:
  bool default_yes_ = false;
  std::function<void()> on_help_;
};
