// Closing screen Tendebildfrm: the product's farewell, shown for two seconds by program_end.
#pragma once

#include <FL/Fl_Double_Window.H>

#include "runtime/ui.h"

class Fl_Box;

class Tendebildfrm : public Fl_Double_Window {
 public:
  explicit Tendebildfrm(const ClosingScreen& s);
  ~Tendebildfrm() override;
  int handle(int event) override;

  // Size and place: maximised, or 808 x 580 centred when the desktop is wide.
  void FormCreate(bool wide_desktop);
  void Timer1Timer();

  Fl_Box* Label1;
  Fl_Box* Label2;
  Fl_Box* Label3;
  Fl_Box* Image1;
  Fl_Box* Image2;
  Fl_Box* Image3;
  Fl_Box* Label7;
  Fl_Box* Label8;
  Fl_Box* Label9;
  // Kept hidden: the seasonal greetings and their picture.
  Fl_Box* Label4;
  Fl_Box* Label5;
  Fl_Box* Label6;
  Fl_Box* Image4;

  bool maximised = false;

 private:
  static void timer_cb(void* self);
};

// Navy, the screen's colour.
Fl_Color navy();
