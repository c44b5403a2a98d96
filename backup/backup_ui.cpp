// The installed backup window interface.
#include "backup/backup_ui.h"

#include "runtime/ui.h"

namespace {
UiSlot<BackupUi> slot("BackupUi");
}

BackupUi& backup_ui() { return slot.get(); }

void set_backup_ui(BackupUi* instance) { slot.set(instance); }
