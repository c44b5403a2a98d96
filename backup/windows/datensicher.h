// The backup window Tdatensicherfrm: caption, warning, progress bar and percent line. It starts
// its engine from a one-shot timer and closes itself when the engine returns; the user cannot
// close it.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <cstdint>
#include <functional>
#include <string>

#include "backup/backup_ui.h"

class Fl_Box;
class Fl_Progress;

class Tdatensicherfrm : public Fl_Double_Window {
 public:
  Tdatensicherfrm(const BackupWindow& w, std::function<void()> work);
  ~Tdatensicherfrm() override;

  void FormActivate();
  void Timer1Timer();
  // Repaints only what changed. Dispatches pending events on the first call, when the bar
  // reaches 100 % and otherwise only when some milliseconds have passed since the last time.
  void show_progress(int percent, const std::string& line);

  Fl_Box* Label4;
  Fl_Box* Label1;
  Fl_Progress* ProgressBar1;
  Fl_Box* Label2;

  // The window the engine is running in, for the progress calls.
  static Tdatensicherfrm* current;

 private:
  BackupWindow spec_;
  std::function<void()> work_;
  int shown_percent_ = -1;
  std::string shown_line_;
  bool pumped_ = false;
  uint32_t last_pump_ = 0;  // tick count of the last dispatch
  Tdatensicherfrm* enclosing_ = nullptr;
};
