// Help window Thilfefrm: the ten lines of one help topic in a fixed-pitch font.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>

#include "runtime/ui.h"

class Fl_Box;
class Fl_Button;

class Thilfefrm : public Fl_Double_Window {
 public:
  explicit Thilfefrm(const HelpWindow& w);
  int handle(int event) override;
  void show() override;
  void button_endeClick();

  Fl_Button* button_ende;
  Fl_Box* StaticText1;
  Fl_Box* Image1;
};

// The help text as shown: each line followed by a line break, empty lines included.
std::string help_text(const HelpWindow& w);
