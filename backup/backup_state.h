// State of the backup subsystem that lives from one routine to the next: the open data file of
// the set being read or written, and the percent the backup window shows.
#pragma once

#include <cstdint>

#include "platform/record_file.h"

// The set's data file: opened by choose_backup_set or prepare_backup_target, closed by the engine.
extern platform::RecordFile set_data_file;
// The percent shown last, 0 to 100.
extern int32_t progress_percent;
