// The installation run's windows on FLTK: the controls of the setup window Tsetupfrm
// (setupunit.cpp) and the drive choice Tsetupzeiglwsfrm (setupzeiglws.cpp).
#pragma once

#include <string>

#include "installer/setup_ui.h"

class FltkSetupUi : public virtual SetupUi {
 public:
  void set_status(const std::string& text) override;
  std::string setup_letter() override;
  void set_setup_letter(const std::string& text) override;
  void focus_setup_letter() override;
  void hide_setup_prompt() override;
  void disable_setup_buttons() override;
  std::string setup_caption() override;
  int show_drive_choice(const DriveChoiceWindow& w) override;
};
