// The table viewer's building and drawing rules.
#include "viewer/viewer_layout.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/utilities.h"
#include "viewer/list_layout.h"

namespace {

// Characters `from` (from 1) onward, at most `count`; empty past the end, as the old Copy does.
std::string copy(const std::string& s, int from, int count) {
  // Computes the viewer's geometry, cell texts and cell looks from the arguments alone, without
  // viewer state or file access. build_viewer_layout works in steps that rely on earlier ones:
  // visible rows, window size, grid size and scroll bars, then buttons and top row. header_cells
  // and row_cells cut a text into columns and put five characters before column 0; record_of_row
  // reads the row number back from them, and the look functions strip them before drawing.
  if (from < 1) from = 1;
  // A negative count would become a huge size_t in substr and copy the whole rest.
  if (count <= 0 || from > static_cast<int>(s.size())) return {};
  return s.substr(from - 1, count);
}

void replace_first(std::string& s, char what) {
  auto p = s.find(what);
  // A blank instead of a deletion keeps the length, so the column positions behind it still fit.
  if (p != std::string::npos) s[p] = ' ';
}

std::vector<std::string> split_columns(const std::string& prefix, const std::string& text,
                                       const std::vector<int>& column_chars,
                                       const std::vector<int>& separators) {
  std::vector<std::string> cells;
  for (std::size_t j = 0; j < column_chars.size(); ++j) {
    if (j == 0) {
      cells.push_back(prefix + copy(text, 1, column_chars[0]));
    } else {
      // Separator positions count from 1 and the column starts right behind: a separator at 10 and
      // a width of 5 give characters 11 to 15. Without a separator entry the column starts at
      // character 1.
      int start = j - 1 < separators.size() ? separators[j - 1] : 0;
      cells.push_back(copy(text, start + 1, column_chars[j]));
    }
  }
  return cells;
}

}  // namespace

ViewerLayout build_viewer_layout(const ViewerInputs& in) {
  ViewerLayout l;
  const int grid_rows = in.row_count + 1;

  // A work height of 600 gives 500 / 21 = 23 rows and, if the list fills them, a window height of
  // 23 * 21 + 100 = 583.
  l.visible_rows = (in.work_height - 100) / viewer_row_pitch;
  if (grid_rows < l.visible_rows) l.visible_rows = grid_rows;

  l.window_height = l.visible_rows * viewer_row_pitch + 100;
  if (l.visible_rows < 5) l.window_height += 100;

  l.window_width = viewer_client_width;
  for (int chars : in.column_chars) {
    l.column_pixels.push_back(chars * 8 + 4);
    l.total_width += chars * 8 + 4;
  }
  if (l.total_width > 770) l.window_width = in.work_width;
  l.first_width = l.window_width;

  const int t = l.total_width + 20;
  // In a window 790 wide, columns of 700 pixels give a grid of 720; columns of 760 would need 780,
  // so the grid stops at 770 and scrolls sideways.
  if (t < l.window_width - 20) {
    l.grid_width = t;
  } else {
    l.grid_width = l.window_width - 20;
    l.horizontal_scroll = true;
  }

  // visible_rows is at most row_count + 1, so this holds exactly when the header and all rows fit.
  if (in.row_count < l.visible_rows) {
    l.grid_height = l.visible_rows * viewer_row_pitch + 4;
    if (t > l.window_width - 20)
      l.grid_height += viewer_row_pitch;  // room for the horizontal scroll bar
    else
      l.grid_width -= 20;                 // no vertical scroll bar needed
  } else {
    l.vertical_scroll = true;
    l.horizontal_scroll = false;
    l.grid_height = l.visible_rows * viewer_row_pitch + 4;
  }

  l.grid_left = 2;
  // Reached by a list that scrolls down and has columns wider than the grid. It sets
  // horizontal_scroll again, which the branch above cleared, and with 23 visible rows lowers the
  // height from 487 to 462.
  if (t > l.grid_width && grid_rows > l.visible_rows) {
    l.horizontal_scroll = l.vertical_scroll = true;
    l.grid_height = l.visible_rows * viewer_row_pitch - viewer_row_pitch;
  } else if (l.window_width < 800) {
    // Centres the grid: 700 wide in a window of 790 starts at 45.
    l.grid_left = (l.window_width - l.grid_width) / 2;
  }

  // The spacing of the default positions is kept, but counted from the grid's left edge and 20
  // pixels further right.
  if (l.grid_width > 810) {
    l.button_mail_left = l.grid_left + 36;
    l.button_ende_left = l.grid_left + 196;
    l.button_druck_left = l.grid_left + 348;
    l.button_hilfe_left = l.grid_left + 500;
    l.button_db_left = l.grid_left + 652;
  }

  if (grid_rows > l.visible_rows) {
    // With 51 grid rows and 23 visible, current row 10 becomes the top row itself; for row 40, 40
    // + 23 exceeds 51 and top_row is 30.
    if (in.current_row + l.visible_rows > grid_rows)
      l.top_row = grid_rows - l.visible_rows + 2;
    else
      l.top_row = in.current_row;
  }

  // Only a wide window shrinks: by default the last button ends at 785, so the limit is at least
  // 817. In a window 1920 wide, a grid of 920 at left 2 ends at 922 and the window becomes 954.
  const int right = std::max(l.grid_left + l.grid_width, l.button_db_left + button_db_width);
  if (right + 32 < l.window_width) l.window_width = right + 32;
  return l;
}

int fitted_grid_width(int grid_width, int cell_right, int grid_rows, int visible_rows) {
  if (grid_width < 779) {
    grid_width = cell_right;
    // The 20 pixels leave room for the vertical scroll bar: a last cell ending at 500 gives 520
    // when rows scroll.
    if (grid_rows > visible_rows) grid_width += 20;
  }
  return grid_width;
}

std::vector<std::string> header_cells(std::string header, const std::vector<int>& column_chars,
                                      const std::vector<int>& separators) {
  replace_first(header, '~');
  replace_first(header, column_separator);
  return split_columns(blanks(5), header, column_chars, separators);
}

std::vector<std::string> row_cells(int row, std::string text, bool keep_tilde,
                                   const std::vector<int>& column_chars,
                                   const std::vector<int>& separators) {
  if (!keep_tilde) replace_first(text, '~');
  // Every separator is blanked here, while header_cells blanks just the first.
  std::replace(text.begin(), text.end(), column_separator, ' ');
  return split_columns(num_to_str(row, 5), text, column_chars, separators);
}

int record_of_row(const std::string& column0) {
  // Five places only, so a cell text that begins with a digit is not read as part of the number. "
  // 12" gives record 11; no digits give -1.
  const std::string number = column0.substr(0, 5);
  std::size_t i = number.find_first_not_of(' ');
  int value = 0;
  for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
    value = value * 10 + (number[i] - '0');
  return value - 1;
}

namespace {

int font_colour(const std::string& code) {
  if (code == "1") return 0x000000;
  if (code == "2") return 0x000080;
  if (code == "3") return 0xFF0000;
  if (code == "5") return 0xFFFFFF;
  if (code == "8") return 0x800000;
  if (code == "9") return 0x008000;
  // No colour of its own: data_cell_look then leaves text_rgb as it is.
  return -1;
}

int back_colour(const std::string& code) {
  if (code == "1") return 0x000000;
  if (code == "3") return 0xFF0000;
  if (code == "6") return 0xFFFF00;
  if (code == "7") return 0xA6CAF0;
  if (code == "9") return 0x008000;
  return 0xFFFFFF;  // "4" and every unknown code
}

std::string drawn_text(const std::string& cell, int column) {
  return column == 0 ? copy(cell, 6, static_cast<int>(cell.size())) : cell;
}

}  // namespace

TableCellLook data_cell_look(const std::string& cell, int column, const RowStyle& style,
                             bool pick_mode, bool selected) {
  TableCellLook look;
  look.text = drawn_text(cell, column);
  // Red text stays red even on the highlight of a chosen row.
  if (style.font_code == "3") look.text_rgb = 0xFF0000;
  // On a selected row in pick mode the colours stay -1, red text excepted, so the grid's highlight
  // shows.
  if (!(pick_mode && selected)) {
    look.back_rgb = back_colour(style.back_code);
    const int text = font_colour(style.font_code);
    if (text >= 0) look.text_rgb = text;
  }
  // Strike-out wins: a row with both flags is drawn struck out and upright.
  look.italic = style.italic && !style.struck_out;
  look.struck_out = style.struck_out;
  return look;
}

TableCellLook header_cell_look(const std::string& cell, int column) {
  // Both colours keep their -1, so the grid paints the header in its own.
  TableCellLook look;
  look.text = drawn_text(cell, column);
  return look;
}
