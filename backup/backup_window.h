// The one entry point of backup and restore: the launcher of the backup window Tdatensicherfrm.
#pragma once

#include <cstdint>
#include <string>

// Records the flags and the drive, opens the backup window modally; its timer runs run_backup or
// run_restore. The outcome is run_ok (and exit_key 27 after a cancellation).
void run_backup_window(uint16_t title_number, bool backup_mode, bool no_cancel, char drive);
