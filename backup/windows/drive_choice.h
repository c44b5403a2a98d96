// The drive choice window: the folder sought was found on several drives, the user picks one
// from the radio group "Laufwerke"; nothing but "Schließen", enabled by the first pick, closes
// it. Its uses, the setup's Tsetupzeiglwsfrm (installer/windows/setupzeiglws.h) and the
// backup's Tinputzeiglwsfrm (inputzeiglws.h), differ only in their DriveChoiceLook.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include <vector>

#include "backup/backup_ui.h"
#include "runtime/windows/window_frame.h"

// What sets one use of the window apart from the other (the client height is the same).
struct DriveChoiceLook {
  int client_width;
  int label1_width;
  int first_item;          // the first radio item's distance below the group's top edge
  Fl_Align group_caption;  // where the group's caption stands
  Frame frame;
};

class DriveChoiceForm : public Fl_Double_Window {
 public:
  static constexpr int client_height = 315;

  // Built centred on the screen.
  DriveChoiceForm(const DriveChoiceWindow& w, const DriveChoiceLook& look);
  ~DriveChoiceForm() override;
  int handle(int event) override;

  void RadioGroup1Click(int index);
  void button_okClick();

  Fl_Box* Label1 = nullptr;
  Fl_Box* Label3 = nullptr;
  Fl_Group* RadioGroup1 = nullptr;
  std::vector<Fl_Round_Button*> items;  // the radio items of RadioGroup1, in order
  Fl_Button* button_ok = nullptr;

  int chosen_index = 0;  // the selected item from 1; 0 none
};
