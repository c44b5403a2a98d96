// Every window at the scale factors 1, 1.5 and 2: each control sits at its designed rectangle
// times the factor (within a pixel), its texts grow with it and still fit, the pictures grow,
// the grids' columns and rows grow; and the hints the window manager reads of each window.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Table.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/windows/datensicher.h"
#include "backup/windows/datensicherlw.h"
#include "backup/windows/inputzeiglws.h"
#include "conversion/windows/umsetzrout.h"
#include "installer/windows/setupunit.h"
#include "installer/windows/setupzeiglws.h"
#include "runtime/text.h"
#include "runtime/windows/endebild.h"
#include "runtime/windows/frage.h"
#include "runtime/windows/hilfe.h"
#include "runtime/windows/info.h"
#include "runtime/windows/pictures.h"
#include "runtime/windows/scale.h"
#include "runtime/windows/window_frame.h"
#include "tests/support/test_drives.h"
#include "tests/support/window_steps.h"
#include "viewer/windows/btab.h"

namespace {

struct Look {
  Fl_Widget* widget;
  int x, y, w, h;
  int label_size;
  int text_size;  // fields; 0 for others
  int image_w, image_h;
};

// Every widget of the window in building order (a grid's own parts left out), as built.
void collect(Fl_Group* g, std::vector<Look>& out) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* c = g->child(i);
    if (!c->visible() && c->w() == 0) continue;  // the window's own bookkeeping
    auto* input = dynamic_cast<Fl_Input_*>(c);
    out.push_back(Look{c, c->x(), c->y(), c->w(), c->h(), c->labelsize(), input ? input->textsize() : 0,
                       c->image() ? c->image()->w() : 0, c->image() ? c->image()->h() : 0});
    if (dynamic_cast<Fl_Table*>(c) == nullptr && c->as_group() != nullptr) collect(c->as_group(), out);
  }
}

std::string name_of(const Fl_Widget* w) {
  return w->label() != nullptr && *w->label() ? w->label() : "(unlabelled)";
}

// Whether the widget's label fits inside it, measured as FLTK draws it.
bool label_fits(Fl_Widget* w) {
  if (w->label() == nullptr || *w->label() == '\0' || !w->visible()) return true;
  if (!(w->align() & FL_ALIGN_INSIDE) && w->as_window() == nullptr &&
      (w->align() & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM | FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) != 0 &&
      w->as_group() != nullptr)
    return true;  // a group's caption stands on its frame
  fl_font(w->labelfont(), w->labelsize());
  int tw = (w->align() & FL_ALIGN_WRAP) ? w->w() - 6 : 0, th = 0;
  fl_measure(w->label(), tw, th, 1);
  const int image_w = w->image() != nullptr ? w->image()->w() : 0;
  // A line may use the box's last pixels for its descent.
  return tw + image_w <= w->w() && th <= w->h() + 2;
}

struct Case {
  const char* window;
  std::function<Fl_Window*()> build;
};

BackupWindow backup_window() {
  BackupWindow b;
  b.caption = "Beispieldaten werden eingespielt";
  b.label1 = "Bitte warten";
  return b;
}

TableViewerWindow viewer() {
  TableViewerWindow v;
  v.caption = "Vorhandene Sicherungen";
  v.close_caption = "&Ende";
  v.print_caption = "&Drucken";
  v.help_caption = "&Hilfe";
  v.pick_mode = true;
  // As the layout makes it on a work area of 640 designed pixels (1280 at factor 2).
  v.window_width = 460;
  v.window_height = 284;
  v.button_ende_left = 16;
  v.button_druck_left = 168;
  v.button_hilfe_left = 320;
  v.grid_width = 424;
  v.grid_height = 88;
  v.visible_rows = 4;
  v.column_widths = {404};
  v.cells = {{"     Nr."}, {"    1    7  14.12.2025 17:30:00"}, {"    2    8  15.12.2025 17:30:00"}};
  v.look = [](int, int, bool) { return TableCellLook{}; };
  return v;
}

std::vector<Case> windows() {
  static DriveChoiceWindow choice{"WTELMORD auf verschiedenen Laufwerken gefunden", {"C   ", "D   "}};
  static InfoWindow info{};
  info.caption = "Information  (9415)";
  info.text = cp1252("Die Beispieldaten wurden eingespielt.");
  info.cancel_caption = "&Abbrechen";
  info.help_caption = "&Hilfe";
  static QuestionWindow question{};
  question.caption = "Frage  (9910)";
  question.text = cp1252("Möchten Sie ein anderes Laufwerk angeben?");
  question.yes_caption = "&Ja";
  question.no_caption = "&Nein";
  question.cancel_caption = "&Abbrechen";
  question.help_caption = "&Hilfe";
  static HelpWindow help{};
  help.caption = "Hilfe (965)";
  help.close_caption = "&Schließen";
  help.lines[0] = "Zeile eins";
  static ClosingScreen closing{};
  closing.caption = cp1252("Installationsprogramm für TELMOR Quendora");
  closing.label1 = "Auf Wiedersehen";
  static DriveEntryWindow entry{};
  entry.label1 = "Laufwerk:";
  entry.cancel_caption = "&Abbrechen";
  return {
      {"Tsetupfrm", [] { return new Tsetupfrm; }},
      {"Tsetupzeiglwsfrm", [] { return new Tsetupzeiglwsfrm(choice); }},
      {"Tinfofrm", [] { return new Tinfofrm(info); }},
      {"Tfragefrm", [] { return new Tfragefrm(question); }},
      {"Thilfefrm", [] { return new Thilfefrm(help); }},
      {"Tendebildfrm", [] { return new Tendebildfrm(closing); }},
      {"Tdatensicherfrm", [] { return new Tdatensicherfrm(backup_window(), [] {}); }},
      {"Tdatensicherlwfrm", [] { return new Tdatensicherlwfrm(entry); }},
      {"Tinputzeiglwsfrm", [] { return new Tinputzeiglwsfrm(choice); }},
      {"Tumsetzroutfrm", [] { return new Tumsetzroutfrm([] {}); }},
      {"Tbtabfrm", [] { return new Tbtabfrm(viewer()); }},
  };
}

// The factor of the wide closing screen (808 x 580): the run's, or the largest that fits the work
// area.
double closing_screen_factor(double f) {
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h);
  return std::min({f, w / 808.0, h / 580.0});
}

class ScaledWindows : public testing::TestWithParam<double> {
 protected:
  TempDrives drives{"C"};
  void TearDown() override { scale::set_factor(1.0); }
};

void expect_near_scaled(int designed, int actual, double f, const std::string& what) {
  EXPECT_LE(std::abs(actual - designed * f), 1.0) << what << ": designed " << designed << ", got " << actual;
}

TEST_P(ScaledWindows, EveryControlIsItsDesignedRectangleTimesTheFactorAndItsTextsFit) {
  for (const Case& c : windows()) {
    double f = GetParam();
    SCOPED_TRACE(c.window);
    scale::set_factor(1.0);
    std::unique_ptr<Fl_Window> designed(c.build());
    std::vector<Look> at_one;
    collect(designed.get(), at_one);
    std::vector<bool> fit_at_one;
    // Texts that fit as designed must fit at every factor (a few designed boxes are narrower
    // than their text in this toolkit's fonts; those are drawn as at factor 1).
    for (const Look& l : at_one) fit_at_one.push_back(label_fits(l.widget));

    scale::set_factor(f);
    std::unique_ptr<Fl_Window> window(c.build());
    scale::scale_window(window.get());
    std::vector<Look> at_f;
    collect(window.get(), at_f);
    ASSERT_EQ(at_f.size(), at_one.size());
    if (std::string(c.window) != "Tendebildfrm") {  // the closing screen follows the desktop
      expect_near_scaled(designed->w(), window->w(), f, "window width");
      expect_near_scaled(designed->h(), window->h(), f, "window height");
    } else {
      // Too large for the work area at this factor: scaled down to fit it.
      f = closing_screen_factor(f);
    }
    for (std::size_t i = 0; i < at_one.size(); ++i) {
      const Look& d = at_one[i];
      const Look& s = at_f[i];
      const std::string what = c.window + std::string(" ") + name_of(s.widget) + " #" + std::to_string(i);
      expect_near_scaled(d.x, s.widget->x(), f, what + " x");
      expect_near_scaled(d.y, s.widget->y(), f, what + " y");
      expect_near_scaled(d.w, s.widget->w(), f, what + " w");
      expect_near_scaled(d.h, s.widget->h(), f, what + " h");
      expect_near_scaled(d.label_size, s.widget->labelsize(), f, what + " label size");
      if (d.text_size > 0)
        expect_near_scaled(d.text_size, dynamic_cast<Fl_Input_*>(s.widget)->textsize(), f, what + " text size");
      if (d.image_w > 0) {
        expect_near_scaled(d.image_w, s.widget->image()->w(), f, what + " picture width");
        expect_near_scaled(d.image_h, s.widget->image()->h(), f, what + " picture height");
      }
      if (fit_at_one[i]) EXPECT_TRUE(label_fits(s.widget)) << what << " text does not fit";
      if (auto* grid = dynamic_cast<Fl_Table*>(s.widget)) {
        auto* grid_one = dynamic_cast<Fl_Table*>(d.widget);
        for (int col = 0; col < grid->cols(); ++col)
          expect_near_scaled(grid_one->col_width(col), grid->col_width(col), f, what + " column width");
        for (int row = 0; row < grid->rows(); ++row)
          expect_near_scaled(grid_one->row_height(row), grid->row_height(row), f, what + " row height");
        expect_near_scaled(grid_one->col_header_height(), grid->col_header_height(), f, what + " header");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledWindows, testing::Values(1.0, 1.5, 2.0));

// Where the X server has the window and how large, in root coordinates.
struct OnScreen {
  int x, y, w, h;
};
OnScreen on_screen(Fl_Window* w) {
  XSync(fl_display, False);
  XWindowAttributes a{};
  XGetWindowAttributes(fl_display, fl_xid(w), &a);
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(fl_display, fl_xid(w), RootWindow(fl_display, fl_screen), 0, 0, &rx, &ry,
                        &child);
  return OnScreen{rx, ry, a.width, a.height};
}

TEST(ScaledWindows, TheClosingScreenAndAllItShowsLieWithinTheScreenAtEveryFactor) {
  // The tests' screen is 1280 x 1024: at factor 2 the wide screen (808 x 580) would be 1616 wide,
  // and the maximised one shows pictures and texts 776 designed pixels from its left.
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h);
  for (double f : {1.0, 1.5, 2.0}) {
    for (bool wide : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "factor " << f << (wide ? ", wide desktop" : ", maximised"));
      scale::set_factor(f);
      ClosingScreen s;
      s.caption = "x";
      s.wide_desktop = wide;
      Tendebildfrm form(s);
      scale::scale_window(&form);
      form.show();
      ASSERT_TRUE(pump_until([&] { return form.visible(); }));
      const OnScreen got = on_screen(&form);
      EXPECT_EQ(got.w, form.w());
      EXPECT_EQ(got.h, form.h());
      EXPECT_GE(got.x, x);
      EXPECT_GE(got.y, y);
      EXPECT_LE(got.x + got.w, x + w);
      EXPECT_LE(got.y + got.h, y + h);
      for (int i = 0; i < form.children(); ++i) {
        const Fl_Widget* c = form.child(i);
        if (!c->visible()) continue;
        EXPECT_LE(c->x() + c->w(), form.w()) << "child " << i << " reaches past the right edge";
        EXPECT_LE(c->y() + c->h(), form.h()) << "child " << i << " reaches past the bottom";
      }
      if (wide) {  // scaled down as a whole: its proportions stay
        EXPECT_NEAR(form.w() / 808.0, closing_screen_factor(f), 1.0 / 808);
        EXPECT_NEAR(form.h() / 580.0, closing_screen_factor(f), 1.0 / 580);
      } else {  // still the whole work area
        EXPECT_EQ(form.w(), w);
        EXPECT_EQ(form.h(), h);
      }
      form.hide();
    }
  }
  scale::set_factor(1.0);
}

// ---- lines drawn by the program ----

// The window's pixels as the X server shows them.
struct Pixels {
  std::vector<uchar> rgb;
  int w = 0;
  bool same(int x, int y, Fl_Color c) const {
    uchar r, g, b;
    Fl::get_color(c, r, g, b);
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * w + x);
    return rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
  }
};
bool viewable(Fl_Window* window) {
  if (!window->shown()) return false;
  XWindowAttributes a{};
  XGetWindowAttributes(fl_display, fl_xid(window), &a);
  return a.map_state == IsViewable;
}
Pixels shown_pixels(Fl_Window* window) {
  window->show();
  EXPECT_TRUE(pump_until([&] { return viewable(window) && x_events_settled(); }));
  window->redraw();
  Fl::flush();
  XSync(fl_display, False);
  window->make_current();
  uchar* p = fl_read_image(nullptr, 0, 0, window->w(), window->h());
  Pixels out{std::vector<uchar>(p, p + 3 * window->w() * window->h()), window->w()};
  delete[] p;
  return out;
}

// How many pixel rows of a button's frame lie above its lower edge, in the middle of the button.
int lower_frame_rows(const Pixels& p, const Fl_Widget* b) {
  int rows = 0;
  const int x = b->x() + b->w() / 2;
  while (rows < b->h() && !p.same(x, b->y() + b->h() - 1 - rows, b->color())) ++rows;
  return rows;
}

// The lengths of the runs of drawn pixels, top to bottom, in the columns x0..x1 between rows y0
// and y1 of a widget of colour `back`.
std::vector<int> vertical_runs(const Pixels& p, int x0, int x1, int y0, int y1, Fl_Color back) {
  std::vector<int> runs;
  for (int x = x0; x <= x1; ++x) {
    int run = 0;
    for (int y = y0; y <= y1; ++y) {
      if (!p.same(x, y, back)) {
        ++run;
      } else if (run > 0) {
        runs.push_back(run);
        run = 0;
      }
    }
    if (run > 0) runs.push_back(run);
  }
  return runs;
}

TEST(ScaledWindows, ButtonFramesAndTheEnterArrowAreDrawnWithLinesAsThickAsTheFactor) {
  TempDrives drives{"C"};
  static InfoWindow info{};
  info.caption = "Information  (9415)";
  info.text = cp1252("Die Beispieldaten wurden eingespielt.");
  info.cancel_caption = "&Abbrechen";
  info.help_caption = "&Hilfe";
  info.cancel_enabled = true;
  for (double f : {1.0, 2.0}) {
    SCOPED_TRACE(f);
    scale::set_factor(f);
    const int px = static_cast<int>(f);
    Tinfofrm form(info);
    scale::scale_window(&form);
    const Pixels p = shown_pixels(&form);
    // A push button's frame: two lines at factor 1 (dark, then darker), so four at factor 2.
    EXPECT_EQ(lower_frame_rows(p, form.button_esc), 2 * px);
    form.hide();
    if (f == 1.0) continue;  // the toolkit's own arrow
    // The arrow's stroke, in the middle of the box right of the text, across the middle rows.
    const Fl_Widget* ok = form.button_ok;
    const int side = std::min(ok->h(), ok->w() / 3);
    const int box_left = ok->x() + ok->w() - side - scale::scaled(4);
    const std::vector<int> runs =
        vertical_runs(p, box_left + side * 2 / 5, box_left + side * 3 / 5, ok->y() + ok->h() / 4,
                      ok->y() + ok->h() * 3 / 4, ok->color());
    ASSERT_FALSE(runs.empty()) << "no arrow";
    EXPECT_EQ(*std::min_element(runs.begin(), runs.end()), px);
    EXPECT_EQ(*std::max_element(runs.begin(), runs.end()), px);
  }
  scale::set_factor(1.0);
}

TEST(ScaledWindows, ThePicturesComeDrawnAtTwiceTheirSizeAndAWindowAtFactorTwoShowsThatDrawing) {
  for (Fl_Image* one :
       {setup_picture(), info_picture(), question_picture(), help_picture(), closing_logo_picture(),
        closing_banner_picture(), closing_fish_picture(), cancel_symbol()}) {
    SCOPED_TRACE(testing::Message() << one->w() << " x " << one->h());
    Fl_Image* two = picture_at_twice_the_size(one);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->w(), 2 * one->w());
    EXPECT_EQ(two->h(), 2 * one->h());
    EXPECT_EQ(two->d(), one->d());
    EXPECT_EQ(two->fail(), 0);
  }
  EXPECT_EQ(picture_at_twice_the_size(window_icon()), nullptr);  // the desktop scales its icons

  static InfoWindow info{};
  info.caption = "Information";
  scale::set_factor(2.0);
  Tinfofrm form(info);
  scale::scale_window(&form);
  const Fl_Image* shown = form.Image1->image();
  const Fl_Image* two = picture_at_twice_the_size(info_picture());
  ASSERT_EQ(shown->w(), two->w());
  ASSERT_EQ(shown->h(), two->h());
  const auto bytes = [](const Fl_Image* i) {
    const auto* p = reinterpret_cast<const uchar*>(i->data()[0]);
    return std::vector<uchar>(p, p + static_cast<std::size_t>(i->w() * i->h() * i->d()));
  };
  EXPECT_TRUE(bytes(shown) == bytes(two))
      << "the designed picture enlarged, not the drawing at twice the size";
  scale::set_factor(1.0);
}

// The gap between a radio item's circle and its text, in the item's middle row.
int radio_gap(const Pixels& p, const Fl_Widget* item, Fl_Color back) {
  const int y = item->y() + item->h() / 2;
  int x = item->x() + 1;  // past a focus frame
  const int end = item->x() + item->w();
  while (x < end && p.same(x, y, back)) ++x;   // to the circle
  while (x < end && !p.same(x, y, back)) ++x;  // across it
  const int after_circle = x;
  while (x < end && p.same(x, y, back)) ++x;  // to the text
  return x < end ? x - after_circle : -1;
}

TEST(ScaledWindows, RadioItemsKeepTheGapBetweenCircleAndTextInProportion) {
  TempDrives drives{"C"};
  static DriveChoiceWindow choice{"WTELMORD auf verschiedenen Laufwerken gefunden",
                                  {"C   ", "D   "}};
  int gap_at_one = 0;
  for (double f : {1.0, 2.0}) {
    SCOPED_TRACE(f);
    scale::set_factor(f);
    Tsetupzeiglwsfrm form(choice);
    scale::scale_window(&form);
    const Pixels p = shown_pixels(&form);
    const int gap = radio_gap(p, form.items.at(1), form.color());
    ASSERT_GT(gap, 0);
    if (f == 1.0)
      gap_at_one = gap;
    else
      EXPECT_NEAR(gap, 2 * gap_at_one, 1) << "at factor 1: " << gap_at_one;
    form.hide();
  }
  scale::set_factor(1.0);
}

TEST(ScaledWindows, ACentredWindowStaysCentredAndAPlacedOneMovesToItsPlaceTimesTheFactor) {
  scale::set_factor(2.0);
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h);
  BackupWindow restore = backup_window();
  Tdatensicherfrm centred(restore, [] {});
  scale::scale_window(&centred);
  EXPECT_LE(std::abs(centred.x() - (x + (w - centred.w()) / 2)), 1);
  EXPECT_LE(std::abs(centred.y() - (y + (h - centred.h()) / 2)), 1);
  BackupWindow backup = backup_window();
  backup.backing_up = true;  // designed place 210,164
  Tdatensicherfrm placed(backup, [] {});
  scale::scale_window(&placed);
  EXPECT_EQ(placed.x(), std::min(x + 420, x + w - placed.w()));
  EXPECT_EQ(placed.y(), std::min(y + 328, y + h - placed.h()));
  scale::set_factor(1.0);
}

TEST(ScaledWindows, ScalingTwiceChangesNothingMore) {
  TempDrives drives{"C"};
  scale::set_factor(2.0);
  Tsetupfrm form;  // scaled as it is built
  const int w = form.w(), edit = form.Edit1->w();
  scale::scale_window(&form);
  EXPECT_EQ(form.w(), w);
  EXPECT_EQ(form.Edit1->w(), edit);
  EXPECT_EQ(w, 1108);
  scale::set_factor(1.0);
}

// ---- what the window manager reads ----

std::vector<long> motif_hints(Fl_Window* w) {
  XSync(fl_display, False);
  const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(fl_display, fl_xid(w), motif, 0, 5, False, motif, &type, &format, &count, &after,
                         &data) == Success && data != nullptr) {
    const auto* longs = reinterpret_cast<const long*>(data);
    out.assign(longs, longs + count);
    XFree(data);
  }
  return out;
}

std::string window_type(Fl_Window* w) {
  const Atom prop = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(fl_display, fl_xid(w), prop, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success && data != nullptr && count == 1) {
    char* n = XGetAtomName(fl_display, *reinterpret_cast<Atom*>(data));
    name = n;
    XFree(n);
    XFree(data);
  }
  return name;
}

TEST(WindowManagerHints, EachWindowAsksForItsFrameAndOnlyClosableOnesCloseOnRequest) {
  TempDrives drives{"C"};
  scale::set_factor(1.0);
  // Motif: functions (4 move, 8 minimise, 32 close), decorations (2 border, 8 title, 16 menu,
  // 32 minimise button).
  struct Expected {
    const char* window;
    long functions, decorations;
    const char* type;
    bool closes_on_request;
  };
  const Expected expected[] = {
      {"Tsetupfrm", 0x2c, 0x3a, "_NET_WM_WINDOW_TYPE_NORMAL", true},
      {"Tsetupzeiglwsfrm", 0x4, 0x2, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"Tinfofrm", 0x4, 0xa, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"Tfragefrm", 0x4, 0xa, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"Thilfefrm", 0x2c, 0x3a, "_NET_WM_WINDOW_TYPE_DIALOG", true},
      {"Tendebildfrm", 0x4, 0xa, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"Tdatensicherfrm", 0x4, 0xa, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"Tdatensicherlwfrm", 0x4, 0xa, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"Tinputzeiglwsfrm", 0x4, 0xa, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"Tumsetzroutfrm", 0x4, 0x2, "_NET_WM_WINDOW_TYPE_DIALOG", false},
      {"Tbtabfrm", 0x2c, 0x3a, "_NET_WM_WINDOW_TYPE_DIALOG", true},
  };
  const std::vector<Case> cases = windows();
  ASSERT_EQ(cases.size(), std::size(expected));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].window);
    ASSERT_STREQ(cases[i].window, expected[i].window);
    std::unique_ptr<Fl_Window> w(cases[i].build());
    // As run_modal shows a modal window; the setup window tells its own frame when it shows.
    w->show();
    if (std::string(cases[i].window) != "Tsetupfrm") apply_frame(w.get(), frame_of(w.get(), Frame::dialog));
    const std::vector<long> hints = motif_hints(w.get());
    ASSERT_EQ(hints.size(), 5u);
    EXPECT_EQ(hints[0], 3);  // functions and decorations given
    EXPECT_EQ(hints[1], expected[i].functions);
    EXPECT_EQ(hints[2], expected[i].decorations);
    EXPECT_EQ(window_type(w.get()), expected[i].type);
    // A close request from the window manager (WM_DELETE_WINDOW reaches FLTK as FL_CLOSE).
    if (std::string(cases[i].window) == "Tsetupfrm") {
      forget_frame(w.get());
      continue;  // it ends the program's event loop like Abbrechen: e2e.desktop.*.setup_close_request
    }
    Fl::handle(FL_CLOSE, w.get());
    EXPECT_EQ(!w->shown(), expected[i].closes_on_request);
    forget_frame(w.get());
  }
}

TEST(DriveTable, TheDriveFieldsTooltipNamesEachLettersFolder) {
  TempDrives drives{"CD"};
  // A drive whose medium is missing is named too, by what its link points at: the table's links
  // are read, the drives behind them never touched.
  ASSERT_EQ(symlink("/nonexistent/telmor-medium", (drives.table() + "/f:").c_str()), 0);
  Tsetupfrm form;
  ASSERT_NE(form.Edit1->tooltip(), nullptr);
  // The host path of a drive's root, as its link names it.
  const auto root = [&](char d) { return drives.host(d).substr(0, drives.host(d).find_last_not_of('/') + 1); };
  EXPECT_EQ(std::string(form.Edit1->tooltip()),
            "Laufwerk C: " + root('C') + "\nLaufwerk D: " + root('D') +
                "\nLaufwerk F: /nonexistent/telmor-medium");
}

TEST(WindowManagerHints, TheWindowNameIsLatin1AsItsTypeSays) {
  TempDrives drives{"C"};
  Tsetupfrm form;
  form.show();
  XSync(fl_display, False);
  XTextProperty name{};
  ASSERT_NE(XGetWMName(fl_display, fl_xid(&form), &name), 0);
  EXPECT_EQ(name.encoding, XA_STRING);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name.value), name.nitems),
            "Installationsprogramm f\xfcr TELMOR Quendora");
  XFree(name.value);
}

}  // namespace
