// FltkSetupUi::show_drive_choice: the window Tsetupzeiglwsfrm, modal.
#include "installer/windows/setupzeiglws.h"

#include "installer/windows/fltk_setup_ui.h"
#include "runtime/windows/fltk_ui.h"

// Builds the choice window on the stack, runs it modally and returns the index left in
// chosen_index.
int FltkSetupUi::show_drive_choice(const DriveChoiceWindow& w) {
  Tsetupzeiglwsfrm form(w);
  fltk_ui::run_modal(&form);
  return form.chosen_index;
}
