// The table viewer's building, drawing and choosing over the current list's row file.
#include "viewer/table_viewer.h"

#include "platform/record_file.h"
#include "runtime/catalogue.h"
#include "runtime/io_check.h"
#include "runtime/message_numbers.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"
#include "runtime/viewer_state.h"
#include "viewer/list_layout.h"
#include "viewer/viewer_layout.h"
#include "viewer/viewer_ui.h"

namespace {

// Steps of the row file's reads, as check_io reports them.
struct RowReadSteps {
  // Fills a table window from the current list, shows it modally and answers its callbacks. The
  // row file is read once from the start for the cell texts; drawing and choosing later seek
  // single records again, found by the row number kept in column 0. All these reads share
  // list_row, so a choice leaves the chosen record there for the caller. Each seek and read is
  // followed by check_io with a step number that tells which access failed.
  int32_t seek;
  int32_t read;
};
constexpr RowReadSteps steps_for_drawing = {101, 102};
constexpr RowReadSteps steps_for_click = {105, 106};
constexpr RowReadSteps steps_for_enter = {107, 108};
constexpr int32_t step_seek_first_row = 103;
constexpr int32_t step_read_rows = 104;

// Positions list_file at the record behind a grid row and reads it into list_row.
void read_row_of(const std::string& column0, RowReadSteps steps) {
  ViewerState& v = viewer_state();
  // Records count from 0 and grid rows from 1: a cell starting with "    3" leads to record 2.
  platform::seek(v.list_file, record_of_row(column0));
  check_io(steps.seek);
  platform::read_record(v.list_file, v.list_row.data());
  check_io(steps.read);
}

RowStyle style_of(const ListRow& r) {
  return RowStyle{font_code(r), back_code(r), italic(r), struck_out(r)};
}

// An action can be unset in two ways, as null or as empty_procedure; neither is to be called.
bool is_set(Procedure p) { return p != nullptr && p != empty_procedure; }

}  // namespace

// The database, mail and extra buttons have no action in this system and stay hidden.
void run_table_viewer() {
  ViewerState& v = viewer_state();
  ListDescription& d = current_list();
  const int rows = row_count(d);
  const int columns = column_count(d);

  std::vector<int> chars, separators;
  for (int j = 1; j <= columns; ++j) chars.push_back(column_width(d, j));
  // All 22 separators are passed on, though split_columns needs only the one before each column
  // after the first.
  for (int j = 1; j <= max_columns; ++j) separators.push_back(separator_pos(d, j));

  const WorkArea area = ui().work_area();
  const ViewerLayout l = build_viewer_layout({area.width, area.height, rows, chars, current_row(d)});

  TableViewerWindow w;
  w.caption = rs().dialog_title.str();
  w.close_caption = "&" + plain_text(text_close);
  w.print_caption = "&" + plain_text(text_print);
  w.help_caption = "&" + plain_text(text_help);
  // Set before the window opens: closing it without a choice leaves this 27 for the caller, and
  // on_choose puts 13 in its place.
  rs().exit_key = 27;
  w.print_enabled = v.list_print_allowed != 0;
  w.help_enabled = rs().help_no != 0;
  w.pick_mode = v.list_pick_mode != 0;
  w.grid_lines = v.list_grid_lines != 0;
  w.window_width = l.window_width;
  w.window_height = l.window_height;
  w.grid_left = l.grid_left;
  w.grid_top = l.grid_top;
  w.grid_width = l.grid_width;
  w.grid_height = l.grid_height;
  w.horizontal_scroll = l.horizontal_scroll;
  w.vertical_scroll = l.vertical_scroll;
  w.visible_rows = l.visible_rows;
  w.column_widths = l.column_pixels;
  w.button_ende_left = l.button_ende_left;
  w.button_druck_left = l.button_druck_left;
  w.button_hilfe_left = l.button_hilfe_left;
  w.top_row = l.top_row;
  w.current_row = current_row(d);

  // One seek is enough, since the loop below reads the records in file order.
  platform::seek(v.list_file, 0);
  check_io(step_seek_first_row);
  // The header becomes cells[0], so list row i lands in cells[i] and a grid row number indexes
  // cells directly.
  w.cells.push_back(header_cells(header_line(d), chars, separators));
  for (int i = 1; i <= rows; ++i) {
    platform::read_record(v.list_file, v.list_row.data());
    check_io(step_read_rows);
    w.cells.push_back(row_cells(i, row_text(v.list_row), v.keep_tilde == 1, chars, separators));
  }

  // Nothing is cached: every drawing of a data cell reads its row again for colours and styles.
  const TableViewerWindow* view = &w;
  // The callbacks keep a pointer to the local w; that holds because show_table_viewer returns only
  // when the window is closed.
  w.look = [view](int row, int column, bool selected) {
    const std::string& cell = view->cells[row][column];
    // The header has no record: its five leading blanks would make record_of_row return -1.
    if (row == 0) return header_cell_look(cell, column);
    read_row_of(view->cells[row][0], steps_for_drawing);
    return data_cell_look(cell, column, style_of(viewer_state().list_row), view->pick_mode, selected);
  };
  w.on_choose = [view](int row, bool by_enter) {
    // cells holds the header and the list rows, so with 10 rows its size is 11 and rows 1 to 10
    // pass.
    if (!view->pick_mode || row < 1 || row >= static_cast<int>(view->cells.size())) return false;
    // With row_action_on set, a double click reads the row, runs the action on it and keeps the
    // window open; Enter still chooses the row and closes.
    if (!by_enter && viewer_state().row_action_on == 1) {
      read_row_of(view->cells[row][0], steps_for_click);
      if (is_set(viewer_state().row_action_proc)) viewer_state().row_action_proc();
      return false;
    }
    if (by_enter)
      read_row_of(view->cells[row][0], steps_for_enter);
    else
      read_row_of(view->cells[row][0], steps_for_click);
    viewer_state().row_chosen = 1;
    rs().exit_key = 13;
    // Kept in the description, where the next opening of the list finds the row to scroll to.
    set_current_row(current_list(), static_cast<uint16_t>(row));
    return true;
  };
  w.on_print = [] {
    if (is_set(viewer_state().list_print_action)) viewer_state().list_print_action();
  };
  w.on_help = [] { show_help(); };

  viewer_ui().show_table_viewer(w);
}
