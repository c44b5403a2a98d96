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
#include "runtime/windows/scale.h"
#include "runtime/windows/window_frame.h"
#include "tests/support/test_drives.h"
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

class ScaledWindows : public testing::TestWithParam<double> {
 protected:
  TempDrives drives{"C"};
  void TearDown() override { scale::set_factor(1.0); }
};

void expect_near_scaled(int designed, int actual, double f, const std::string& what) {
  EXPECT_LE(std::abs(actual - designed * f), 1.0) << what << ": designed " << designed << ", got " << actual;
}

TEST_P(ScaledWindows, EveryControlIsItsDesignedRectangleTimesTheFactorAndItsTextsFit) {
  const double f = GetParam();
  for (const Case& c : windows()) {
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

TEST(ScaledWindows, TheClosingScreenKeepsItsProportionsAndStaysOnTheScreen) {
  for (double f : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(f);
    scale::set_factor(f);
    ClosingScreen s;
    s.caption = "x";
    s.wide_desktop = true;
    Tendebildfrm form(s);
    scale::scale_window(&form);
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    EXPECT_EQ(form.w(), std::min(static_cast<int>(std::lround(808 * f)), w));
    EXPECT_EQ(form.h(), std::min(static_cast<int>(std::lround(580 * f)), h));
    EXPECT_GE(form.x(), x);
    EXPECT_GE(form.y(), y);
    EXPECT_LE(form.x() + form.w(), x + w);
    EXPECT_LE(form.y() + form.h(), y + h);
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
