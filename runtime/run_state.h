// The run state: one instance of every program-wide variable, reached through rs().
// Routines leave their outcome here; callers read it right after the call.
#pragma once

#include <array>
#include <cstdint>

#include "platform/record_file.h"
#include "runtime/master_record.h"
#include "runtime/text.h"

// A procedure-valued option. nullptr = unset (before program_start); empty_procedure = no action.
using Procedure = void (*)();

constexpr int list_row_size = 177;
constexpr int list_description_size = 259;
constexpr int max_lists = 100;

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

  // Window title of the backup window and the table viewer; whether a restore asks nothing
  Text<164> dialog_title;
  uint8_t restore_unattended = 0;

  // Application data
  MasterRecord master_rec{};
  Procedure cleanup_procedure = nullptr;

  // Table viewer state
  platform::RecordFile list_file;
  uint8_t list_level = 0;
  std::array<std::array<uint8_t, list_description_size>, max_lists> list_table{};
  std::array<uint8_t, list_row_size> list_row{};
  uint8_t row_chosen = 0;
  // db_export_proc, correspondence_db, mail_export_proc and the extra button's two items are
  // named by the run state's interface; only program_start sets them, their buttons never show.
  Procedure db_export_proc = nullptr;
  uint8_t correspondence_db = 0;
  Procedure mail_export_proc = nullptr;
  Procedure row_action_proc = nullptr;
  uint8_t row_action_on = 0;
  uint8_t extra_button_on = 0;
  Text<20> extra_button_caption;
  uint8_t keep_tilde = 0;
  uint8_t list_pick_mode = 0;
  uint8_t list_print_allowed = 0;
  uint8_t list_grid_lines = 0;
  Procedure list_print_action = nullptr;
};

RunState& rs();
// Back to the zeroed state of program start (tests).
void reset_run_state();
