// The installation run's windows: the setup window Tsetupfrm and the drive choice
// Tsetupzeiglwsfrm. Installed like ui() (runtime/ui.h); the program's is FltkSetupUi.
#pragma once

#include <string>

#include "backup/backup_ui.h"

class SetupUi {
 public:
  virtual ~SetupUi() = default;

  // The status line (Label5).
  virtual void set_status(const std::string& text) = 0;
  virtual std::string setup_letter() = 0;
  virtual void set_setup_letter(const std::string& text) = 0;
  virtual void focus_setup_letter() = 0;
  virtual void hide_setup_prompt() = 0;       // Label2 and Edit1
  virtual void disable_setup_buttons() = 0;   // k_esc, then k_ok
  virtual std::string setup_caption() = 0;

  // Returns the picked item from 1, or 0 when none was picked.
  virtual int show_drive_choice(const DriveChoiceWindow& w) = 0;
};

SetupUi& setup_ui();
void set_setup_ui(SetupUi* instance);
