// The list routines over list_table, list_row and the row files bbb1 .. bbb100.
#include "backup/list.h"

#include <algorithm>

#include "platform/io_result.h"
#include "runtime/bytes.h"
#include "platform/record_file.h"
#include "runtime/constants.h"
#include "runtime/io_check.h"
#include "runtime/message_numbers.h"
#include "runtime/run_state.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"
#include "runtime/viewer_state.h"
#include "viewer/list_layout.h"
#include "viewer/table_viewer.h"

namespace {

constexpr int32_t error_too_many_lists = 9101;
constexpr int32_t step_create_row_file = 9101;
constexpr int32_t step_reopen_row_file = 9102;

}  // namespace

void list_open(uint8_t line_width, const SeparatorPositions& separators, const std::string& title) {
  ViewerState& v = viewer_state();
  RunState& s = rs();
  platform::close(v.list_file);
  platform::clear_io_result();  // closing a list file that is not open is no failure here
  v.row_chosen = 0;
  v.list_print_action = empty_procedure;
  v.row_action_proc = empty_procedure;
  v.row_action_on = 0;

  if (v.list_level >= max_lists) {
    report_error(error_too_many_lists);
    // There is no 101st description: the deepest list is started afresh in place of the 100th.
    v.list_level = max_lists - 1;
  }
  v.list_level = v.list_level + 1;

  ListDescription& d = current_list();
  d.fill(0);
  const std::string name =
      s.data_drive + std::string(install_dir) + "\\bbb" + std::to_string(v.list_level);
  put_text(&d[list_field::row_file_name], 40, name);
  platform::assign(v.list_file, row_file_name(d), list_row_size);
  platform::rewrite(v.list_file);
  check_io(step_create_row_file);

  set_row_count(d, 0);
  put_u16le(&d[list_field::opened], 1);
  set_current_row(d, 1);
  put_text(&d[list_field::header_line], row_text_size, title.substr(0, line_width));
  d[list_field::line_width] = line_width;
  std::copy(separators.begin(), separators.end(), d.begin() + list_field::separator_pos);

  // The first 0 ends the separators; the last column runs to the line width.
  std::array<int, max_columns> pos{};
  int count = max_columns;
  for (int j = 0; j < max_columns; ++j) pos[j] = separators[j];
  for (int j = 0; j < max_columns; ++j) {
    if (pos[j] == 0) {
      pos[j] = line_width + 1;
      count = j + 1;
      break;
    }
  }
  d[list_field::column_count] = static_cast<uint8_t>(count);
  for (int j = 0; j < count; ++j) {
    const int width = j == 0 ? pos[0] - 1 : pos[j] - pos[j - 1] - 1;
    d[list_field::column_width + j] = static_cast<uint8_t>(width);
  }
}

void list_new_row() {
  ListDescription& d = current_list();
  set_row_count(d, row_count(d) + 1);
  ListRow& r = viewer_state().list_row;
  set_row_key(r, 0);
  put_u16le(&r[row_field::spare], 0);
  std::string text(row_text_size, ' ');
  for (int j = 1; j <= max_columns && separator_pos(d, j) != 0; ++j) {
    const int p = separator_pos(d, j);
    if (p <= row_text_size) text[p - 1] = column_separator;
  }
  set_row_text(r, text);
  set_font_code(r, "1");
  set_back_code(r, "4");
  set_struck_out(r, false);
  set_italic(r, false);
}

void list_put(uint8_t position, const std::string& text) {
  ViewerState& v = viewer_state();
  std::string t = text.substr(0, row_text_size);
  expand_tabs(t);
  const std::string old = row_text(v.list_row);
  const std::size_t keep = std::min<std::size_t>(position > 0 ? position - 1 : 0, old.size());
  // The old text goes on after the new one, counted from `position` as the old Copy counts.
  const std::size_t rest = std::max<std::size_t>(position + t.size(), 1) - 1;
  std::string out = old.substr(0, keep) + t + (rest < old.size() ? old.substr(rest) : "");
  set_row_text(v.list_row, out.substr(0, row_text_size));
}

void expand_tabs(std::string& text) {
  std::size_t p;
  while ((p = text.find('\t')) != std::string::npos) {
    text[p] = ' ';
    // p is 0-based: the blank just made sits at position p + 1.
    for (std::size_t q = p + 1; q % 8 != 0 && q <= row_text_size; ++q) text.insert(q - 1, 1, ' ');
    if (text.size() > row_text_size) text.resize(row_text_size);
  }
  if (text.size() > row_text_size) text.resize(row_text_size);
}

void list_show(uint16_t help_topic, bool pick_mode, bool print_allowed, bool grid_lines,
               [[maybe_unused]] bool db_flag) {
  RunState& s = rs();
  viewer_state().row_chosen = 0;
  if (row_count(current_list()) == 0) {
    ui().message_box("Keine Information vorhanden");
    return;
  }
  viewer_state().list_pick_mode = pick_mode;
  viewer_state().list_print_allowed = print_allowed;
  viewer_state().list_grid_lines = grid_lines;
  s.help_no = help_topic;
  if (s.help_no == 0 && pick_mode) s.help_no = help_backup_medium;
  run_table_viewer();
  viewer_state().row_chosen = s.exit_key == 13 ? 1 : 0;
}

void list_close() {
  ViewerState& v = viewer_state();
  if (v.list_level == 0) return;
  platform::close(v.list_file);
  v.list_level = v.list_level - 1;
  if (v.list_level == 0) return;
  platform::clear_io_result();
  // The enclosing list's rows are kept; its file opens for reading and writing whatever mode
  // the engines have set for their own files.
  const platform::FileMode mode = platform::file_mode();
  platform::set_file_mode(platform::FileMode::read_write);
  platform::assign(v.list_file, row_file_name(current_list()), list_row_size);
  platform::reset(v.list_file);
  platform::set_file_mode(mode);
  check_io(step_reopen_row_file);
}
