// The drive choice window Tsetupzeiglwsfrm: several drives hold an installation, pick one.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include <vector>

#include "installer/setup_ui.h"

class Tsetupzeiglwsfrm : public Fl_Double_Window {
 public:
  static constexpr int client_width = 416;
  static constexpr int client_height = 315;

  explicit Tsetupzeiglwsfrm(const DriveChoiceWindow& w);

  Fl_Box* Label1 = nullptr;
  Fl_Box* Label3 = nullptr;
  Fl_Group* RadioGroup1 = nullptr;
  std::vector<Fl_Round_Button*> items;  // the radio items of RadioGroup1, in order
  Fl_Button* button_ok = nullptr;

  int chosen_index = 0;  // the picked item from 1; 0 none

  void RadioGroup1Click(int index);
  void button_okClick();
  int handle(int event) override;
};
