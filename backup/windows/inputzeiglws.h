// The backup drive choice Tinputzeiglwsfrm: the backup folder was found on several drives, the
// user picks one; the window closes only after a pick.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <vector>

#include "backup/backup_ui.h"

class Fl_Box;
class Fl_Button;
class Fl_Group;
class Fl_Round_Button;

class Tinputzeiglwsfrm : public Fl_Double_Window {
 public:
  explicit Tinputzeiglwsfrm(const DriveChoiceWindow& w);
  int handle(int event) override;

  void RadioGroup1Click(int index);
  void button_okClick();

  Fl_Box* Label1;
  Fl_Box* Label3;
  Fl_Group* RadioGroup1;
  std::vector<Fl_Round_Button*> items;
  Fl_Button* button_ok;

  int choice = 0;  // from 1; 0 = nothing picked
};
