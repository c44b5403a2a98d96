// The one backup state of the program.
#include "backup/backup_state.h"

namespace {
BackupState state;
}

BackupState& backup_state() { return state; }

// Assigning a fresh state closes every file the old one held open.
void reset_backup_state() { state = BackupState{}; }

void close_backup_files() {
  state.set_data_file = platform::RecordFile();
  state.sequence_file = platform::RecordFile();
  for (auto& f : state.data_files) f = platform::RecordFile();
}
