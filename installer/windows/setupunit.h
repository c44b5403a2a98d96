// The setup window Tsetupfrm: the program's main window, where the user names the target drive.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include <string>

class Fl_Image;

// A one-line field that turns every typed or pasted letter to upper case and keeps showing its
// selection when it loses the focus.
class UpperCaseInput : public Fl_Input {
 public:
  UpperCaseInput(int x, int y, int w, int h);
  int handle(int event) override;
  void draw() override;
};

// A label that shows its text as it is: no access-key underline, no "@" symbols.
class PlainLabel : public Fl_Box {
 public:
  PlainLabel(int x, int y, int w, int h);
  void set_text(const std::string& cp1252_text);
};

class Tsetupfrm : public Fl_Double_Window {
 public:
  static constexpr int client_width = 554;
  static constexpr int client_height = 387;

  Tsetupfrm();
  ~Tsetupfrm() override;
  // The setup window on screen, or nullptr.
  static Tsetupfrm* current();

  PlainLabel* Label1 = nullptr;
  PlainLabel* Label5 = nullptr;
  Fl_Return_Button* k_ok = nullptr;
  Fl_Button* k_esc = nullptr;
  UpperCaseInput* Edit1 = nullptr;
  Fl_Box* Label2 = nullptr;
  Fl_Box* Image1 = nullptr;

  void FormActivate();
  void k_okClick();
  void k_escClick();

  int handle(int event) override;

 private:
  static void activate_timer(void* self);
  // Looks after the drive scan while the window answers the person; proposes once it is done.
  static void scan_timer(void* self);
  // Runs the OK that was pressed before the scan had ended.
  void ok_after_scan();
  bool activated_ = false;
  bool ok_waiting_ = false;
  Fl_Image* picture_ = nullptr;
  Fl_Image* faded_cancel_ = nullptr;
};
