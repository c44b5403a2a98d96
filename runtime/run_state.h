// The run state: one instance of the program-wide variables, reached through rs(). Routines leave
// their outcome here; callers read it right after the call. What one subsystem keeps between its
// own calls lives in that subsystem's state object (backup_state(), viewer_state(),
// catalogue_state(), platform::drive_state(), platform::file_state(), platform::system_state()).
#pragma once

#include <array>
#include <cstdint>

#include "runtime/master_record.h"
#include "runtime/text.h"

// A procedure-valued option. nullptr = unset (before program_start); empty_procedure = no action.
using Procedure = void (*)();

struct RunState {
  // Results and answers
  uint8_t run_ok = 0;
  int32_t io_code = 0;
  uint8_t exit_key = 0;         // 13 confirmed, 27 cancelled, 0 yes/no answered, 30 extra button
  uint8_t question_answer = 0;  // 1 yes
  uint16_t help_no = 0;
  Text<50> msg_insert;
  Text<50> error_insert;

  // Drives and folders
  Text<2> data_drive;
  Text<255> source_dir;
  std::array<Text<1>, 10> found_drives;  // found_drives[0] is entry 1
  uint8_t found_drive_count = 0;
  uint8_t chosen_index = 0;
  Text<1> preset_drive;  // --drive: goes into the setup window's field instead of a proposal

  // Window title of the backup window and the table viewer; whether a restore asks nothing
  Text<164> dialog_title;
  uint8_t restore_unattended = 0;

  // Application data
  MasterRecord master_rec{};
  Procedure cleanup_procedure = nullptr;

  // Whether the work area is wider than 800 pixels, measured once: -1 not yet, 0 no, 1 yes.
  int8_t wide_desktop_state = -1;
};

RunState& rs();
// Back to the zeroed state of program start (tests).
void reset_run_state();
