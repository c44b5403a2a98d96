// The table viewer window and FltkViewerUi::show_table_viewer.
#include "viewer/windows/btab.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Pixmap.H>
#include <FL/fl_draw.H>

#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/scale.h"
#include "runtime/windows/window_frame.h"
#include "viewer/viewer_layout.h"
#include "viewer/windows/fltk_viewer_ui.h"

namespace {

constexpr int grid_font_size = font_size::pt10;
constexpr Fl_Color grid_line_colour = FL_DARK3;

// Takes a packed 0xRRGGBB number: 0xB01010 gives red 176, green 16 and blue 16, as each cast keeps
// just the lowest byte. Negative values mean "no colour" to tabDrawCell, which filters them out
// before calling.
Fl_Color colour_of(int rgb) {
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8),
                      static_cast<uchar>(rgb));
}

// FLTK callbacks are plain functions with a void pointer, so these pass the click on to the form.
// The cast holds only while the user data is the Tbtabfrm pointer itself, as the constructor sets
// it.
void press_close_button(Fl_Widget*, void* f) { static_cast<Tbtabfrm*>(f)->button_endeClick(); }
void press_print_button(Fl_Widget*, void* f) { static_cast<Tbtabfrm*>(f)->button_druckClick(); }
void press_help_button(Fl_Widget*, void* f) { static_cast<Tbtabfrm*>(f)->button_hilfeClick(); }

// The close box leaves exit_key at 27; Escape has no handler and never closes the window.
void on_close(Fl_Widget* w, void*) {
  // FLTK runs the window callback for the close box and for an unhandled Escape alike, so the
  // current event has to tell them apart.
  if ((Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT) && Fl::event_key() == FL_Escape)
    return;
  w->hide();
}

// Glyphs of button_ende (a cross) and button_druck (a printer), drawn for this program.
const char* const close_glyph[] = {
    "16 16 3 1", "  c None", "r c #B01010", "d c #600000",
    "                ", "                ", "  rr        rr  ", "  rrr      rrr  ",
    "   rrr    rrr   ", "    rrr  rrr    ", "     rrrrrr     ", "      rrrr      ",
    "      rrrr      ", "     rrrrrr     ", "    rrr  rrr    ", "   rrr    rrr   ",
    "  rrr      rrr  ", "  rd        dr  ", "                ", "                "};

const char* const printer_glyph[] = {
    "16 16 5 1", "  c None", "k c #000000", "w c #FFFFFF", "g c #A0A0A0", "d c #606060",
    "                ", "    kkkkkkkk    ", "    kwwwwwwk    ", "    kwkkkkwk    ",
    "    kwwwwwwk    ", "  kkkkkkkkkkkk  ", " kggggggggggggk ", " kggggggggggddk ",
    " kggggggggggggk ", " kddddddddddddk ", " kkkkwwwwwwkkkk ", "    kwkkkkwk    ",
    "    kwwwwwwk    ", "    kkkkkkkk    ", "                ", "                "};

// A button keeps only a pointer to its image, so the pixmaps are static and outlive each window
// that shows them.
Fl_Pixmap* glyph(const char* const* xpm) {
  static Fl_Pixmap close_image(close_glyph);
  static Fl_Pixmap printer_image(printer_glyph);
  return xpm == close_glyph ? &close_image : &printer_image;
}

// Call it only between the window's construction and its end(): the new button then joins the
// window as a child, and the window deletes it. copy_label is needed because the converted caption
// is a temporary string.
Fl_Button* make_button(int left, int width, const std::string& caption) {
  auto* b = new Fl_Button(left, 8, width, 33);
  b->copy_label(label_text(caption).c_str());
  return b;
}

}  // namespace

// ---- the grid ----

Ttab::Ttab(Tbtabfrm* form, int x, int y, int w, int h) : Fl_Table(x, y, w, h), form_(form) {
  // No frame: the widths of the layout already hold the grid's border.
  box(FL_NO_BOX);
  color(FL_WHITE);
  col_header(1);
  col_header_height(viewer_row_pitch);
  row_header(0);
  row_resize(0);
  col_resize(0);
  row_height_all(viewer_row_pitch);
  // Fl_Table leaves itself open for children. Without this call the buttons made next would land
  // inside the grid instead of the window.
  end();
}

bool Ttab::is_focused_cell(int r, int c) const {
  if (form_->view.pick_mode) return r == current_row;
  return r == current_row && c == current_col;
}

// Out-of-range rows are clamped: with 10 rows, 0 becomes 1 and 12 becomes 10, which is FLTK row 9.
// move_cursor selects a single cell, so set_selection has to follow it to widen the selection to
// the full row.
void Ttab::select_grid_row(int row) {
  if (rows() == 0) return;
  if (row < 1) row = 1;
  if (row > rows()) row = rows();
  move_cursor(row - 1, 0);
  set_selection(row - 1, 0, row - 1, cols() - 1);
}

// FLTK looks up header cells under a context of their own, so grid row 0 takes a separate path and
// grid row 3 becomes FLTK row 2. find_cell reports success as 0.
bool Ttab::cell_box(int grid_row, int column, int& x, int& y, int& w, int& h) {
  if (grid_row == 0) return find_cell(CONTEXT_COL_HEADER, 0, column, x, y, w, h) == 0;
  return find_cell(CONTEXT_CELL, grid_row - 1, column, x, y, w, h) == 0;
}

void Ttab::draw_cell(TableContext context, int r, int c, int x, int y, int w, int h) {
  switch (context) {
    case CONTEXT_COL_HEADER:
      form_->tabDrawCell(0, c, x, y, w, h, false);
      return;
    case CONTEXT_CELL: {
      bool selected = is_selected(r, c) || is_focused_cell(r, c);
      // In choice mode the current row alone counts, even if FLTK's own selection briefly spans
      // other rows during a drag.
      if (form_->view.pick_mode) selected = r == current_row;
      form_->tabDrawCell(r + 1, c, x, y, w, h, selected);
      return;
    }
    default:
      return;
  }
}

int Ttab::handle(int e) {
  const bool pick = form_->view.pick_mode;
  switch (e) {
    case FL_MOUSEWHEEL:
      return 1;  // consumed: neither scrolls nor moves the selection
    case FL_KEYBOARD:
    case FL_KEYUP:
      // In choice mode the window sees the keys before the grid.
      if (pick && form_->FormKeyDown(Fl::event_key())) return 1;
      break;
    default:
      break;
  }
  // The cell under the mouse is looked up before Fl_Table handles the push, since that may scroll
  // the grid.
  TableContext pushed = CONTEXT_NONE;
  if (e == FL_PUSH) {
    int r, c;
    ResizeFlag flag;
    pushed = cursor2rowcol(r, c, flag);
  }
  const int used = Fl_Table::handle(e);
  // Fl_Table may have left a single cell or a dragged range selected. This brings the selection
  // back to the one full current row; an empty grid has no row to select.
  if (pick && (e == FL_PUSH || e == FL_DRAG || e == FL_KEYBOARD || e == FL_RELEASE) && rows() > 0)
    set_selection(current_row, 0, current_row, cols() - 1);
  // event_clicks is above 0 from the second click on. Header cells don't count, and the base class
  // has already made the clicked row current, which tabDblClick relies on.
  if (e == FL_PUSH && Fl::event_clicks() > 0 && pushed == CONTEXT_CELL) {
    form_->tabDblClick();
    return 1;
  }
  return used;
}

// ---- the window ----

Tbtabfrm::Tbtabfrm(const TableViewerWindow& v)
    : Fl_Double_Window(v.window_width, v.window_height), view(v) {
  copy_label(fltk_ui::u8(view.caption).c_str());
  set_frame(this, Frame::closable);
  callback(on_close);

  // The cells include the header as row 0, so 11 entries give 10 table rows; an empty list gives
  // 0, not -1.
  const int grid_rows = static_cast<int>(view.cells.size());
  tab = new Ttab(this, view.grid_left, view.grid_top, view.grid_width, view.grid_height);
  tab->rows(grid_rows > 0 ? grid_rows - 1 : 0);
  tab->row_height_all(viewer_row_pitch);  // rows added after the constructor need it too
  tab->cols(static_cast<int>(view.column_widths.size()));
  for (std::size_t j = 0; j < view.column_widths.size(); ++j)
    tab->col_width(static_cast<int>(j), view.column_widths[j]);

  // Tab order: tab, button_ende, button_druck, button_hilfe.
  button_ende = make_button(view.button_ende_left, 113, view.close_caption);
  button_ende->callback(press_close_button, this);
  button_ende->image(glyph(close_glyph));
  button_ende->align(FL_ALIGN_IMAGE_NEXT_TO_TEXT);
  button_druck = make_button(view.button_druck_left, 113, view.print_caption);
  button_druck->callback(press_print_button, this);
  button_druck->image(glyph(printer_glyph));
  button_druck->align(FL_ALIGN_IMAGE_NEXT_TO_TEXT);
  if (!view.print_enabled) button_druck->deactivate();
  button_hilfe = make_button(view.button_hilfe_left, 113, view.help_caption);
  button_hilfe->callback(press_help_button, this);
  if (!view.help_enabled) button_hilfe->deactivate();

  // Never shown in this system; they exist for the layout's sake.
  button_mail = make_button(16, 121, "Export &Mailadressen");
  button_mail->hide();
  button_db = make_button(632, 153, "Daten f\xfcr &Korrespondenz-DB");
  button_db->hide();
  button_extra = make_button(648, 121, "");
  button_extra->hide();
  end();

  // This needs the row and column counts set above. The scroll position comes afterwards because
  // moving the cursor may itself scroll; top_row counts from 1, so 5 becomes position 4, and 0
  // leaves the position alone.
  tab->select_grid_row(view.current_row);
  if (view.top_row > 0) tab->row_position(view.top_row - 1);
  fltk_ui::centre(this);
}

// A width change may still be queued with a raw pointer to this window and must not run after it
// is gone.
Tbtabfrm::~Tbtabfrm() { Fl::remove_timeout(apply_fitted_width, this); }

int Tbtabfrm::handle(int e) {
  // Reporting Escape as handled keeps FLTK from falling back to the window's close callback.
  if ((e == FL_KEYBOARD || e == FL_SHORTCUT) && Fl::event_key() == FL_Escape) return 1;
  if (e == FL_KEYBOARD || e == FL_KEYUP) {
    // Keys arrive here when the focused widget passes them on. The grid asks FormKeyDown itself
    // and reports a taken key as used, so one press is not handled twice.
    if (view.pick_mode && FormKeyDown(Fl::event_key())) return 1;
  }
  const int used = Fl_Double_Window::handle(e);
  if (e == FL_SHOW || e == FL_FOCUS) {
    // Outside choice mode the focus goes to button_ende; in choice mode the grid keeps it.
    if (view.pick_mode) {
      // Focus already on a widget of this window is left where it is.
      if (Fl::focus() == nullptr || Fl::focus()->window() != this) tab->take_focus();
    } else {
      button_ende->take_focus();
    }
  }
  return used;
}

bool Tbtabfrm::FormKeyDown(int key) {
  if (key == FL_Enter || key == FL_KP_Enter) {
    // Only a press chooses: the release of an Enter that closed another window is no choice.
    if (Fl::event() == FL_KEYUP) return true;
    // The flag tells Enter (true) from a double click (false). The window closes only if the
    // callback accepts the row.
    if (view.on_choose(tab->current_grid_row(), true)) hide();
    return true;
  }
  if (key == FL_F + 1) {
    button_hilfeClick();
    return true;
  }
  // Other keys go on to FLTK, so the arrow keys still move through the grid.
  return false;
}

void Tbtabfrm::tabDblClick() {
  if (!view.pick_mode) return;
  if (view.on_choose(tab->current_grid_row(), false))
    hide();
  else
    tab->redraw();
}

void Tbtabfrm::tabDrawCell(int grid_row, int column, int x, int y, int w, int h, bool selected) {
  // A failed read stops the program with a message window, whose own event loop may ask this
  // grid to draw again: that drawing must not read (and fail, and stop) once more.
  if (in_look_) {
    fl_rectf(x, y, w, h, FL_WHITE);
    return;
  }
  // Clearing the flag in a destructor resets it even if the look callback throws; otherwise the
  // grid would stay blank from then on.
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  };
  TableCellLook look;
  {
    Guard busy(in_look_);
    look = view.look(grid_row, column, selected);
  }
  Fl_Color back = FL_WHITE;
  Fl_Color text = FL_BLACK;
  if (grid_row == 0) {
    back = FL_BACKGROUND_COLOR;
  } else if (selected) {
    back = FL_SELECTION_COLOR;
    text = FL_WHITE;
  }
  // Colours from the look win over those for header and selection. A selected cell with only
  // back_rgb set keeps its white text on the given background. Zero is valid and means black.
  if (look.back_rgb >= 0) back = colour_of(look.back_rgb);
  if (look.text_rgb >= 0) text = colour_of(look.text_rgb);

  // Clipping keeps long text out of the neighbouring cells; it must be paired with the fl_pop_clip
  // below.
  fl_push_clip(x, y, w, h);
  fl_color(back);
  fl_rectf(x, y, w, h);
  if (view.grid_lines) {
    fl_color(grid_line_colour);
    // Lines run only along the bottom and right edges, inside the cell, so neighbours don't double
    // them: x 10 and width 50 put the vertical line at 59.
    fl_xyline(x, y + h - 1, x + w - 1);
    fl_yxline(x + w - 1, y, y + h - 1);
  }
  fl_font(look.italic ? FL_COURIER_ITALIC : FL_COURIER, static_cast<Fl_Fontsize>(scale::scaled(grid_font_size)));
  fl_color(text);
  const std::string u8 = fltk_ui::u8(look.text);
  const int left = x + scale::scaled(1);
  // fl_draw expects the baseline, not the top. With a font height of 16 and a descent of 4 it lies
  // 12 pixels below the padded top. The font must be set before these measurements.
  const int base = y + scale::scaled(2) + fl_height() - fl_descent();
  fl_draw(u8.c_str(), left, base);
  if (look.struck_out) {
    const int mid = base - fl_height() / 3;
    fl_xyline(left, mid, left + static_cast<int>(fl_width(u8.c_str())));
  }
  fl_pop_clip();

  // Runs once, at the first drawn cell of the last column, whose right edge shows how wide the
  // columns really are.
  if (resize_pending && column == tab->cols() - 1) {
    resize_pending = false;
    // The layout's rule counts designed pixels.
    const int right = scale::designed(x + w - tab->x());
    const int designed_width = scale::designed(tab->w());
    const int fitted = fitted_grid_width(designed_width, right, tab->rows() + 1, view.visible_rows);
    // An unchanged width is taken from the grid directly, because converting to designed pixels
    // and back could round it to a different value. The row count passed above includes the
    // header.
    const int width = fitted == designed_width ? tab->w() : scale::scaled(fitted);
    if (width != tab->w()) {
      // Not while the grid is drawing: once this drawing is over.
      fitted_width_ = width;
      Fl::add_timeout(0.0, apply_fitted_width, this);
    }
  }
}

// Redraws the whole window, since a narrower grid uncovers window background beside it.
void Tbtabfrm::apply_fitted_width(void* form) {
  auto* f = static_cast<Tbtabfrm*>(form);
  f->tab->size(f->fitted_width_, f->tab->h());
  f->redraw();
}

void Tbtabfrm::button_endeClick() { hide(); }

void Tbtabfrm::button_druckClick() {
  if (view.on_print) view.on_print();
  button_ende->take_focus();
}

void Tbtabfrm::button_hilfeClick() {
  if (view.on_help) view.on_help();
}

void FltkViewerUi::show_table_viewer(const TableViewerWindow& w) {
  // The form keeps a reference to w rather than a copy, so w must outlive it; as a local, the form
  // is destroyed before this call returns.
  Tbtabfrm form(w);
  fltk_ui::run_modal(&form);
}
