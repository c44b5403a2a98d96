// State of the backup subsystem.
#include "backup/backup_state.h"

platform::RecordFile set_data_file;
int32_t progress_percent = 0;
