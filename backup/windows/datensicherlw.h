// The drive entry window Tdatensicherlwfrm ("Sicherungslaufwerk"): one letter for the backup
// medium's drive, OK and cancel.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <functional>
#include <optional>
#include <string>

#include "backup/backup_ui.h"

class Fl_Box;
class Fl_Button;
class Fl_Return_Button;

// Edit1: one character, shown in upper case as it is typed.
class DriveLetterInput : public Fl_Input {
 public:
  DriveLetterInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}
  int handle(int event) override;
};

class Tdatensicherlwfrm : public Fl_Double_Window {
 public:
  explicit Tdatensicherlwfrm(const DriveEntryWindow& w);
  ~Tdatensicherlwfrm() override;
  int handle(int event) override;
  void show() override;

  void okClick();
  void abbrechenClick();

  Fl_Box* Label1;
  DriveLetterInput* Edit1;
  Fl_Return_Button* ok;
  Fl_Button* abbrechen;

 private:
  // Looks for the proposal still to come while the window answers the person.
  static void proposal_timer(void* self);
  std::function<bool(const std::string&)> on_ok_;
  std::function<std::optional<std::string>(int)> proposal_later_;
  std::string shown_at_first_;
  bool ok_waiting_ = false;
};
