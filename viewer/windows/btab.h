// Tbtabfrm (unit btab): the table viewer's FLTK window. It applies the geometry, texts and looks
// that the logic hands over in a TableViewerWindow and reports double clicks, Enter and the
// buttons back through its callbacks.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Table.H>

#include "viewer/viewer_ui.h"

class Tbtabfrm;

// The grid `tab`: FLTK row r is grid row r + 1; the column header is grid row 0.
class Ttab : public Fl_Table {
 public:
  Ttab(Tbtabfrm* form, int x, int y, int w, int h);
  int handle(int e) override;
  // Grid row (from 1) of the current row.
  int current_grid_row() const { return current_row + 1; }
  // Grid row (from 1) shown first below the header.
  int first_shown_row() const { return toprow + 1; }
  // Makes a grid row the current one, selected across all columns.
  void select_grid_row(int row);
  // The rectangle of a cell in window coordinates (grid row 0 is the header); false when hidden.
  bool cell_box(int grid_row, int column, int& x, int& y, int& w, int& h);

 protected:
  void draw_cell(TableContext context, int r, int c, int x, int y, int w, int h) override;

 private:
  Tbtabfrm* form_;
  bool is_focused_cell(int r, int c) const;
};

class Tbtabfrm : public Fl_Double_Window {
 public:
  explicit Tbtabfrm(const TableViewerWindow& view);
  ~Tbtabfrm() override;
  int handle(int e) override;

  const TableViewerWindow& view;
  Ttab* tab = nullptr;
  Fl_Button* button_mail = nullptr;
  Fl_Button* button_ende = nullptr;
  Fl_Button* button_druck = nullptr;
  Fl_Button* button_hilfe = nullptr;
  Fl_Button* button_db = nullptr;
  Fl_Button* button_extra = nullptr;
  bool resize_pending = true;

  // The window's own key routine; true when the key was taken.
  bool FormKeyDown(int key);
  void tabDblClick();
  void tabDrawCell(int grid_row, int column, int x, int y, int w, int h, bool selected);
  void button_endeClick();
  void button_druckClick();
  void button_hilfeClick();

 private:
  int fitted_width_ = 0;
  bool in_look_ = false;
  static void apply_fitted_width(void* form);
};
