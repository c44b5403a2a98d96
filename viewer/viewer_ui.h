// The table viewer Tbtabfrm. Installed like ui() (runtime/ui.h); the program's is FltkViewerUi.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The logic lays the window out, supplies every cell and reads the rows; the window only applies
// the geometry and paints. Grid rows: 0 the header, 1 .. n the list rows.
struct TableCellLook {
  std::string text;                  // as drawn
  int text_rgb = -1;                 // 0xRRGGBB; -1: the grid's own colour for the cell's state
  int back_rgb = -1;                 // -1: the grid's own (face colour in the header, highlight)
  bool italic = false;
  bool struck_out = false;
};

struct TableViewerWindow {
  std::string caption;
  // Captions of button_ende, button_druck and button_hilfe: "&" + T9604, T9510, T9608.
  std::string close_caption, print_caption, help_caption;
  bool print_enabled = false;
  bool help_enabled = false;
  bool pick_mode = false;            // whole rows selected; Enter, double click and F1 work
  bool grid_lines = false;
  int window_width = 0, window_height = 0;
  int grid_left = 2, grid_top = 48, grid_width = 0, grid_height = 0;
  bool horizontal_scroll = false, vertical_scroll = false;
  int visible_rows = 0;              // grid rows shown at once, header included
  std::vector<int> column_widths;    // pixels
  int button_ende_left = 176, button_druck_left = 328, button_hilfe_left = 480;
  std::vector<std::vector<std::string>> cells;  // [grid row][column]; column 0 keeps the row number
  int top_row = 0;                   // first scrolled row shown; 0 leaves the grid at its start
  int current_row = 1;
  // Look of a cell; `selected` when the cell is selected or focused. May end the program.
  std::function<TableCellLook(int row, int column, bool selected)> look;
  // A row picked by double click or Enter: true closes the window (exit_key and row are set).
  std::function<bool(int row, bool by_enter)> on_choose;
  std::function<void()> on_print;
  std::function<void()> on_help;
};

class ViewerUi {
 public:
  virtual ~ViewerUi() = default;

  // Modal; returns when it is closed by a choice, button_ende or the close box.
  virtual void show_table_viewer(const TableViewerWindow& w) = 0;
};

ViewerUi& viewer_ui();
void set_viewer_ui(ViewerUi* instance);
