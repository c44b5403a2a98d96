// Installing the setup program's user interface.
#include "installer/program_ui.h"

// Points all five interface slots at this one object, or clears them; both lists must name the
// same slots.
void ProgramUi::install() {
  set_ui(this);
  set_setup_ui(this);
  set_backup_ui(this);
  set_viewer_ui(this);
  set_conversion_ui(this);
}

void ProgramUi::uninstall() {
  set_ui(nullptr);
  set_setup_ui(nullptr);
  set_backup_ui(nullptr);
  set_viewer_ui(nullptr);
  set_conversion_ui(nullptr);
}
