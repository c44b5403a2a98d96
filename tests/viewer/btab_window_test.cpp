// The table viewer window under Xvfb: choosing by Enter and by double click, the keys it must
// ignore, and what the cells look like on screen.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <functional>
#include <string>
#include <vector>

#include "backup/list.h"
#include "platform/record_file.h"
#include "runtime/io_check.h"
#include "runtime/run_state.h"
#include "runtime/utilities.h"
#include "runtime/viewer_state.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/hilfe.h"
#include "tests/support/test_drives.h"
#include "tests/support/window_steps.h"
#include "viewer/list_layout.h"
#include "viewer/viewer_layout.h"
#include "viewer/windows/btab.h"
#include "viewer/windows/fltk_viewer_ui.h"

namespace {

// One list row as make_list stores it. The key tells a test which row was handed back; the
// defaults give plain black text, so a test names just the attributes it is about.
struct Row {
  std::string text;
  int32_t key = 0;
  std::string font = "1";
  bool italic = false;
  bool struck = false;
};

// Runs `act` on the viewer once it is on screen and its grid has been drawn once (its first
// drawing of the last column).
struct Script {
  // Should leave the viewer closed. If it stays open, list_show keeps running until WindowSteps
  // loses patience, fails the test and hides the windows.
  std::function<void(Tbtabfrm*)> act;
  bool ran = false;
};

// Runs the real list routines against the real FLTK windows: make_list fills a row file on a
// temporary drive C, show opens the viewer on it, and the tests then read the outcome from
// viewer_state() and rs().
class ViewerWindowTest : public testing::Test {
 protected:
  TempDrives drives{"C"};
  FltkUi fltk;
  FltkViewerUi viewer;

  void SetUp() override {
    drives.mkdir('C', "WTELMORD");
    rs().data_drive = "C:";
    rs().cleanup_procedure = empty_procedure;
    rs().dialog_title = "Vorhandene Sicherungen";
    set_ui(&fltk);
    set_viewer_ui(&viewer);
  }
  // The two interfaces are members of the fixture, so the global pointers to them must be cleared
  // before they are destroyed.
  void TearDown() override {
    set_ui(nullptr);
    set_viewer_ui(nullptr);
  }

  // Opens a list without separators and appends the rows in order. Each row is built in the one
  // shared buffer viewer_state().list_row, so it has to be written to the file before list_new_row
  // starts the next.
  void make_list(const std::vector<Row>& rows, int current) {
    list_open(50, SeparatorPositions{}, "Nr.      Satz");
    for (const Row& r : rows) {
      list_new_row();
      list_put(1, r.text);
      set_row_key(viewer_state().list_row, r.key);
      set_font_code(viewer_state().list_row, r.font);
      set_italic(viewer_state().list_row, r.italic);
      set_struck_out(viewer_state().list_row, r.struck);
      platform::write_record(viewer_state().list_file, viewer_state().list_row.data());
      check_io(1);
    }
    // Set last: list_open starts a list at row 1, and the viewer opens on whatever row stands
    // here. Rows count from 1.
    set_current_row(current_list(), static_cast<uint16_t>(current));
  }

  // list_show returns only when the viewer has closed, so the script is scheduled first and runs
  // from inside the viewer's own event loop. The step waits for resize_pending to clear, as sizes
  // and pixels are not final before that.
  void show(Script& s) {
    WindowSteps steps({{[] {
                          const Tbtabfrm* f = shown_window<Tbtabfrm>();
                          return f != nullptr && !f->resize_pending;
                        },
                        [&] {
                          Fl::flush();
                          // Set before the act, so that an ASSERT that leaves the act early is not
                          // also reported as a viewer that never showed.
                          s.ran = true;
                          s.act(shown_window<Tbtabfrm>());
                        }}});
    steps.start();
    list_show(0, true, false, false, false);
    ASSERT_TRUE(s.ran) << "the viewer never showed";
  }
};

// Presses and releases a key without text. The release matters, since the viewer reacts to some
// keys on both events, as F1 shows below.
void key(Tbtabfrm* f, int k) {
  // Fl::e_text is a plain pointer that stays set after this function returns, so the empty text
  // needs static storage.
  static char none[] = "";
  Fl::e_keysym = k;
  Fl::e_text = none;
  Fl::e_length = 0;
  Fl::handle(FL_KEYBOARD, f);
  // The press may have closed the window, as Enter does on a chosen row; a hidden window gets no
  // release.
  if (f->shown()) Fl::handle(FL_KEYUP, f);
}

// Sets the window-relative and the screen position together, so that code reading either one sees
// the same point.
void mouse_at(Tbtabfrm* f, int x, int y) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = f->x() + x;
  Fl::e_y_root = f->y() + y;
}

// `clicks` follows FLTK's count of extra clicks: 0 is a single click, 1 the second press of a
// double click. The release is left out when the press has closed the window.
void click(Tbtabfrm* f, int x, int y, int clicks) {
  mouse_at(f, x, y);
  Fl::e_keysym = FL_Button + 1;
  Fl::e_clicks = clicks;
  Fl::e_is_click = 1;
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_PUSH, f);
  Fl::e_state = 0;
  if (f->shown()) Fl::handle(FL_RELEASE, f);
}

// The pixels of a cell on screen, as RGB triples.
std::vector<uchar> cell_pixels(Tbtabfrm* f, int grid_row, int column, int* width = nullptr) {
  // Empty when cell_box reports no box for the cell, so callers that compare pixels should check
  // for that first.
  int x, y, w, h;
  if (!f->tab->cell_box(grid_row, column, x, y, w, h)) return {};
  // Pending redraws must reach the screen before the pixels are read, and fl_read_image reads from
  // the current window, hence make_current.
  Fl::flush();
  f->make_current();
  uchar* img = fl_read_image(nullptr, x, y, w, h);
  std::vector<uchar> out(img, img + w * h * 3);
  // With no buffer passed in, fl_read_image allocates one with new[] that the caller has to free.
  delete[] img;
  if (width) *width = w;
  return out;
}

// Counts clearly red pixels; the wide limits let slightly blended edges of letters count too. An
// empty picture gives 0.
int red_pixels(const std::vector<uchar>& rgb) {
  int n = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] > 200 && rgb[i + 1] < 80 && rgb[i + 2] < 80) ++n;
  return n;
}

// Starts on row 3; Escape must leave the window open, Up moves to row 2 and Enter chooses it. The
// outcome is visible in four places: row_chosen 1, exit key 13, the row with key 22 in the shared
// buffer, and current row 2.
TEST_F(ViewerWindowTest, EnterChoosesTheCurrentRowAndEscapeDoesNothing) {
  make_list({{"eins", 11}, {"zwei", 22}, {"drei", 33}}, 3);
  bool open_after_escape = false;
  int row_before_enter = 0;
  Script s{[&](Tbtabfrm* f) {
    key(f, FL_Escape);
    open_after_escape = f->shown();
    key(f, FL_Up);
    row_before_enter = f->tab->current_grid_row();
    key(f, FL_Enter);
  }};
  show(s);
  EXPECT_TRUE(open_after_escape);
  EXPECT_EQ(row_before_enter, 2);
  EXPECT_EQ(viewer_state().row_chosen, 1);
  EXPECT_EQ(rs().exit_key, 13);
  EXPECT_EQ(row_key(viewer_state().list_row), 22);
  EXPECT_EQ(current_row(current_list()), 2);
}

// The current row is 3 and the clicks land on row 1, so key 11 can only come from the mouse
// position. Grid row 0 is the header, which makes grid row 1 the first list row.
TEST_F(ViewerWindowTest, DoubleClickChoosesTheRowUnderTheMouse) {
  make_list({{"eins", 11}, {"zwei", 22}, {"drei", 33}}, 3);
  Script s{[&](Tbtabfrm* f) {
    int x, y, w, h;
    ASSERT_TRUE(f->tab->cell_box(1, 0, x, y, w, h));
    click(f, x + 5, y + 5, 0);
    ASSERT_TRUE(f->shown()) << "a single click closed the viewer";
    click(f, x + 5, y + 5, 1);
  }};
  show(s);
  EXPECT_EQ(viewer_state().row_chosen, 1);
  EXPECT_EQ(rs().exit_key, 13);
  EXPECT_EQ(row_key(viewer_state().list_row), 11);
  EXPECT_EQ(current_row(current_list()), 1);
}

// Both ways out must report exit key 27 and no chosen row. The same open list is shown twice, so
// the second round also shows that a list can be viewed again.
TEST_F(ViewerWindowTest, ButtonEndeAndTheCloseBoxChooseNothing) {
  make_list({{"eins", 11}, {"zwei", 22}}, 1);
  Script by_button{[](Tbtabfrm* f) { f->button_ende->do_callback(); }};
  show(by_button);
  EXPECT_EQ(viewer_state().row_chosen, 0);
  EXPECT_EQ(rs().exit_key, 27);
  Script by_close_box{[](Tbtabfrm* f) {
    // Makes the callback see a close request from the window manager as its cause.
    Fl::e_number = FL_CLOSE;
    f->do_callback();
  }};
  show(by_close_box);
  EXPECT_EQ(viewer_state().row_chosen, 0);
  EXPECT_EQ(rs().exit_key, 27);
}

// With 60 rows and the last one current, the first shown row must be beyond 1, otherwise the grid
// did not scroll to the current row.
TEST_F(ViewerWindowTest, LongListOpensNearItsCurrentRowAndIgnoresTheWheel) {
  std::vector<Row> rows;
  for (int i = 1; i <= 60; ++i) rows.push_back({"Zeile " + std::to_string(i), i});
  make_list(rows, 60);
  int first_before = 0, first_after = 0, current_after = 0;
  bool last_row_visible = false;
  Script s{[&](Tbtabfrm* f) {
    int x, y, w, h;
    last_row_visible = f->tab->cell_box(60, 0, x, y, w, h);
    first_before = f->tab->first_shown_row();
    mouse_at(f, f->tab->x() + 20, f->tab->y() + 60);
    Fl::e_dx = 0;
    // Negative is a turn upwards. The list already stands at its end, so a turn downwards could
    // not move it and would prove nothing.
    Fl::e_dy = -5;
    Fl::handle(FL_MOUSEWHEEL, f);
    Fl::flush();
    first_after = f->tab->first_shown_row();
    current_after = f->tab->current_grid_row();
    f->hide();
  }};
  show(s);
  EXPECT_TRUE(last_row_visible);
  EXPECT_GT(first_before, 1);
  EXPECT_EQ(first_after, first_before);
  EXPECT_EQ(current_after, 60);
}

// Font code 3 is drawn red and code 1 black. Row 1 is the selected one, and its text must not take
// on a selection colour. The black row has to count 0, which shows that the red comes from the
// text and not from the grid.
TEST_F(ViewerWindowTest, RedTextStaysRedInTheSelectedRow) {
  make_list({{"ROT ROT ROT", 1, "3"}, {"SCHWARZ", 2, "1"}, {"ROT ROT ROT", 3, "3"}}, 1);
  int red_selected = 0, red_black_row = 0, red_unselected = 0;
  Script s{[&](Tbtabfrm* f) {
    red_selected = red_pixels(cell_pixels(f, 1, 0));
    red_black_row = red_pixels(cell_pixels(f, 2, 0));
    red_unselected = red_pixels(cell_pixels(f, 3, 0));
    f->hide();
  }};
  show(s);
  EXPECT_GT(red_selected, 10);
  EXPECT_GT(red_unselected, 10);
  EXPECT_EQ(red_black_row, 0);
}

// All three compared rows hold the same text, so their pictures differ only through the style. Row
// 4 is the current one, which keeps the selection colours out of the comparison.
TEST_F(ViewerWindowTest, StruckOutRowsAreNotItalic) {
  Row both{"MMMMMMMM", 1, "1", true, true};
  Row struck{"MMMMMMMM", 2, "1", false, true};
  Row slanted{"MMMMMMMM", 3, "1", true, false};
  make_list({both, struck, slanted, {"x", 4}}, 4);
  std::vector<uchar> p_both, p_struck, p_slanted;
  Script s{[&](Tbtabfrm* f) {
    p_both = cell_pixels(f, 1, 0);
    p_struck = cell_pixels(f, 2, 0);
    p_slanted = cell_pixels(f, 3, 0);
    f->hide();
  }};
  show(s);
  // Two empty pictures would compare equal and let the next check pass without any drawing.
  ASSERT_FALSE(p_struck.empty());
  EXPECT_TRUE(p_both == p_struck) << "a struck-out row was drawn italic";
  EXPECT_FALSE(p_slanted == p_struck) << "italic and upright look the same: the test proves nothing";
}


// A viewer built by hand, with counters in place of the logic's callbacks.
struct Handmade {
  // The callbacks set below capture `this`, so a Handmade has to stay where it was built and must
  // outlive the windows that use its view.
  TableViewerWindow view;
  ViewerLayout layout;
  int help = 0, print = 0, choose = 0;

  explicit Handmade(bool pick) {
    layout = build_viewer_layout({1280, 1024, 2, {10, 12}, 1});
    view.caption = "Liste";
    view.close_caption = "&Ende";
    view.print_caption = "&Drucken";
    view.help_caption = "&Hilfe";
    view.pick_mode = pick;
    // One button on and one off, so the layout test can see both states. Help being off greys out
    // its button; F1 still reaches on_help in choice mode.
    view.print_enabled = true;
    view.help_enabled = false;
    view.window_width = layout.window_width;
    view.window_height = layout.window_height;
    view.grid_left = layout.grid_left;
    view.grid_top = layout.grid_top;
    view.grid_width = layout.grid_width;
    view.grid_height = layout.grid_height;
    view.visible_rows = layout.visible_rows;
    view.column_widths = layout.column_pixels;
    // Row 0 is the header. The first cell of each row starts with five characters that are not
    // shown: `look` cuts "    1eins" to "eins".
    view.cells = {{"     Kopf", "B"}, {"    1eins", "x"}, {"    2zwei", "y"}};
    view.current_row = 1;
    view.look = [this](int r, int c, bool) {
      TableCellLook look;
      look.text = c == 0 ? view.cells[r][c].substr(5) : view.cells[r][c];
      return look;
    };
    // Returning false keeps the window open, so a test can go on after a choice and has to hide
    // the window itself.
    view.on_choose = [this](int, bool) { ++choose; return false; };
    view.on_help = [this] { ++help; };
    view.on_print = [this] { ++print; };
  }
};

// Waits at most 20 times 0.05 s for the window, then one more round so that focus changes that
// come with showing it are handled. It does not fail by itself when the window stays away.
void show_and_settle(Tbtabfrm& form) {
  form.show();
  for (int i = 0; i < 20 && !form.shown(); ++i) Fl::wait(0.05);
  Fl::flush();
  Fl::wait(0.05);
}

// The form is never shown: sizes, positions and button states must already be right after
// construction.
TEST(ViewerWindow, AppliesTheLayoutAndHidesTheExtraButtons) {
  Handmade h(true);
  Tbtabfrm form(h.view);
  EXPECT_EQ(form.w(), h.layout.window_width);
  EXPECT_EQ(form.h(), h.layout.window_height);
  EXPECT_EQ(form.tab->x(), h.layout.grid_left);
  EXPECT_EQ(form.tab->y(), 48);
  EXPECT_EQ(form.tab->w(), h.layout.grid_width);
  EXPECT_EQ(form.tab->h(), h.layout.grid_height);
  EXPECT_EQ(form.tab->col_width(1), 100);
  EXPECT_EQ(form.button_ende->x(), 176);
  EXPECT_EQ(form.button_druck->x(), 328);
  EXPECT_EQ(form.button_hilfe->x(), 480);
  EXPECT_TRUE(form.button_druck->active());
  EXPECT_FALSE(form.button_hilfe->active());
  EXPECT_FALSE(form.button_mail->visible());
  EXPECT_FALSE(form.button_db->visible());
  EXPECT_FALSE(form.button_extra->visible());
  EXPECT_STREQ(form.label(), "Liste");
}

TEST(ViewerWindow, F1HelpsOnPressAndReleaseInChoiceModeOnly) {
  for (bool pick : {true, false}) {
    Handmade h(pick);
    Tbtabfrm form(h.view);
    show_and_settle(form);
    key(&form, FL_F + 1);
    // key() sends a press and a release, and each one asks for help, hence 2. Enter below chooses
    // on the press alone, hence 1.
    EXPECT_EQ(h.help, pick ? 2 : 0) << "pick " << pick;
    key(&form, FL_Enter);
    EXPECT_EQ(h.choose, pick ? 1 : 0) << "pick " << pick;
    EXPECT_TRUE(form.shown());
    form.hide();
  }
}

TEST(ViewerWindow, FocusAndThePrintButton) {
  Handmade picking(true);
  Tbtabfrm choice(picking.view);
  show_and_settle(choice);
  EXPECT_EQ(Fl::focus(), choice.tab) << "in choice mode the grid keeps the focus";
  // The button is triggered through its callback, which must also move the focus on to button_ende
  // and leave the window open.
  choice.button_druck->do_callback();
  EXPECT_EQ(picking.print, 1);
  EXPECT_EQ(Fl::focus(), choice.button_ende);
  EXPECT_TRUE(choice.shown());
  choice.hide();

  Handmade listing(false);
  Tbtabfrm plain(listing.view);
  show_and_settle(plain);
  EXPECT_EQ(Fl::focus(), plain.button_ende) << "outside choice mode button_ende takes the focus";
  plain.hide();
}

// A help window opened for real by F1 and closed by Enter: the grid has the focus again, and
// the next Enter chooses the row even when X has taken the keyboard away meanwhile.
TEST(ViewerWindow, AfterTheHelpWindowEnterChooses) {
  Handmade h(true);
  h.view.help_enabled = true;
  // Replaces the counter with a real modal window, so the F1 step does not return until the help
  // window is closed; the following steps run inside that window's event loop.
  h.view.on_help = [] {
    HelpWindow help;
    help.caption = "Hilfe (962)";
    help.close_caption = "&Schliessen";
    FltkUi().show_help_window(help);
  };
  bool grid_focused = false, viewer_modal = false;
  int chosen_after_help = -1;
  // key_press sends no release. With key() the release of F1 would ask for help a second time.
  WindowSteps steps({{modal_is<Tbtabfrm>(), [] { key_press(FL_F + 1); }},
                     {modal_is<Thilfefrm>(), [] { key_press(FL_Enter); }},
                     {modal_is<Tbtabfrm>(), [&] {
                       auto* viewer = dynamic_cast<Tbtabfrm*>(Fl::modal());
                       viewer_modal = viewer != nullptr;
                       if (!viewer_modal) return;
                       grid_focused = Fl::focus() == viewer->tab;
                       Fl::focus(nullptr);  // as when X takes the keyboard away (no window manager)
                       key_press(FL_Enter);
                       chosen_after_help = h.choose;
                       // on_choose still returns false, so Enter does not close the viewer;
                       // without this line show_table_viewer would not return.
                       viewer->hide();
                     }}});
  steps.start();
  FltkViewerUi().show_table_viewer(h.view);
  // If the viewer closed early, the values below would still be the initial ones, so the steps
  // must have run to the end.
  ASSERT_TRUE(steps.finished());
  EXPECT_TRUE(viewer_modal);
  EXPECT_TRUE(grid_focused);
  EXPECT_EQ(chosen_after_help, 1);
}

}  // namespace
