// State of the table viewer and its lists: the stack of list descriptions, the open row file and
// the viewer's options. One instance, reached through viewer_state(). It lives below the viewer
// because program_start sets the options and program_end closes the row file.
#pragma once

#include <array>
#include <cstdint>

#include "platform/record_file.h"
#include "runtime/run_state.h"
#include "runtime/text.h"

constexpr int list_row_size = 177;
constexpr int list_description_size = 259;
constexpr int max_lists = 100;

struct ViewerState {
  platform::RecordFile list_file;
  uint8_t list_level = 0;
  std::array<std::array<uint8_t, list_description_size>, max_lists> list_table{};
  std::array<uint8_t, list_row_size> list_row{};
  uint8_t row_chosen = 0;
  // db_export_proc, correspondence_db, mail_export_proc and the extra button's two items are
  // named by the viewer's interface; only program_start sets them, their buttons never show.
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

ViewerState& viewer_state();
// Closes the row file and goes back to the state of program start (tests).
void reset_viewer_state();
