// The table viewer's rules as pure functions: the window's geometry from the work area and the
// list's columns, the texts of the header and of a row, the look of a cell and the record behind
// a grid row. The window (viewer/windows) only applies what these compute.
#pragma once

#include <string>
#include <vector>

#include "viewer/viewer_ui.h"

struct ViewerInputs {
  int work_width = 0;
  int work_height = 0;
  int row_count = 0;                 // list rows; the grid has one more (the header)
  std::vector<int> column_chars;     // column_width[1 .. column_count]
  int current_row = 1;
};

struct ViewerLayout {
  int visible_rows = 0;              // header included
  int total_width = 0;               // T1: the columns alone
  int first_width = 0;               // window width before it shrinks to the grid and buttons
  int window_width = 0;
  int window_height = 0;
  std::vector<int> column_pixels;
  int grid_left = 2;
  int grid_top = 48;
  int grid_width = 0;
  int grid_height = 0;
  bool horizontal_scroll = false;
  bool vertical_scroll = false;
  int button_mail_left = 16;
  int button_ende_left = 176;
  int button_druck_left = 328;
  int button_hilfe_left = 480;
  int button_db_left = 632;
  int top_row = 0;                   // first scrolled row shown; 0 when nothing scrolls
};

constexpr int viewer_row_pitch = 21;     // a 20-pixel row and its grid line
constexpr int viewer_client_width = 790;
constexpr int viewer_client_height = 545;
constexpr int button_db_width = 153;

ViewerLayout build_viewer_layout(const ViewerInputs& in);

// The grid width once the last column has been drawn: `cell_right` is that cell's right edge
// within the grid.
int fitted_grid_width(int grid_width, int cell_right, int grid_rows, int visible_rows);

// Grid row 0. Column 0 gets five blanks in front, standing in for a row number.
std::vector<std::string> header_cells(std::string header, const std::vector<int>& column_chars,
                                      const std::vector<int>& separators);
// Grid row `row` (from 1); column 0 starts with the row number in five places.
std::vector<std::string> row_cells(int row, std::string text, bool keep_tilde,
                                   const std::vector<int>& column_chars,
                                   const std::vector<int>& separators);
// Record of the row file behind a grid row, from the number in front of its column 0.
int record_of_row(const std::string& column0);

struct RowStyle {
  std::string font_code;
  std::string back_code;
  bool italic = false;
  bool struck_out = false;
};
// Look of a data cell; `selected` when selected or focused. Column 0 loses its row number.
TableCellLook data_cell_look(const std::string& cell, int column, const RowStyle& style,
                             bool pick_mode, bool selected);
TableCellLook header_cell_look(const std::string& cell, int column);
