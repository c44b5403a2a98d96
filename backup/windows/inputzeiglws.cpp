// FltkBackupUi::show_backup_drive_choice: the window Tinputzeiglwsfrm, modal.
#include "backup/windows/inputzeiglws.h"

#include "backup/windows/fltk_backup_ui.h"
#include "runtime/windows/fltk_ui.h"

// Blocks in run_modal until the form hides, then reads the pick, counted from 1, before the form
// is destroyed.
int FltkBackupUi::show_backup_drive_choice(const DriveChoiceWindow& w) {
  Tinputzeiglwsfrm form(w);
  fltk_ui::run_modal(&form);
  return form.chosen_index;
}
