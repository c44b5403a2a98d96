// The setup window and the drive choice window under Xvfb.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <functional>
#include <string>
#include <vector>

#include "installer/windows/setupunit.h"
#include "installer/windows/setupzeiglws.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "installer/windows/fltk_program_ui.h"
#include "runtime/windows/fltk_ui.h"
#include "tests/support/test_drives.h"
#include "tests/support/window_steps.h"

namespace {

struct Box {
  int x, y, w, h;
};

void expect_box(const Fl_Widget* w, Box b, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(w->x(), b.x);
  EXPECT_EQ(w->y(), b.y);
  EXPECT_EQ(w->w(), b.w);
  EXPECT_EQ(w->h(), b.h);
}

// Pumps events until `done` holds or about two seconds have passed.
// A key typed into whatever has the focus, as the X server would deliver it.
void type_key(Fl_Window* w, int keysym, const char* text) {
  Fl::e_keysym = keysym;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::string(text).size());
  Fl::e_state = 0;
  Fl::handle(FL_KEYDOWN, w);
}

class SetupWindow : public testing::Test {
 protected:
  TempDrives drives{"C"};
  FltkProgramUi fltk;

  void SetUp() override { fltk.install(); }
  void TearDown() override { FltkProgramUi::uninstall(); }
};

// What a window manager or a task bar reads of a shown window: its class and its icon.
struct WindowIdentity {
  std::string res_name, res_class;
  std::vector<unsigned long> icon;  // width, height, then ARGB pixels
};

WindowIdentity identity_of(Fl_Window* w) {
  WindowIdentity id;
  XSync(fl_display, False);
  XClassHint hint{};
  if (XGetClassHint(fl_display, fl_xid(w), &hint) != 0) {
    id.res_name = hint.res_name;
    id.res_class = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom net_wm_icon = XInternAtom(fl_display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(fl_display, fl_xid(w), net_wm_icon, 0, 1L << 20, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success && data != nullptr) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    id.icon.assign(longs, longs + count);
    XFree(data);
  }
  return id;
}

// The desktop entry finds its windows by class (StartupWMClass=TELMOR-Setup), and the task bar
// shows the program's own icon: a 48-pixel round disc, clear in its corners.
void expect_program_identity(const WindowIdentity& id) {
  EXPECT_EQ(id.res_class, "TELMOR-Setup");
  EXPECT_EQ(id.res_name, "TELMOR-Setup");
  ASSERT_EQ(id.icon.size(), 2u + 48 * 48);
  EXPECT_EQ(id.icon[0], 48u);
  EXPECT_EQ(id.icon[1], 48u);
  const auto alpha = [&id](int x, int y) { return (id.icon[2 + y * 48 + x] >> 24) & 0xff; };
  EXPECT_EQ(alpha(0, 0), 0u);
  EXPECT_EQ(alpha(47, 47), 0u);
  EXPECT_EQ(alpha(24, 24), 255u);
}

TEST_F(SetupWindow, EveryWindowCarriesTheProgramsClassAndIcon) {
  fltk_ui::set_window_identity();
  Tsetupfrm form;
  form.show();
  ASSERT_TRUE(pump_until([&form] { return form.shown() && fl_xid(&form) != 0; }));
  {
    SCOPED_TRACE("setup window");
    expect_program_identity(identity_of(&form));
  }
  // A modal window shown over it: a plain message box, read once it shows, then closed.
  WindowIdentity modal_seen;
  WindowSteps steps({[&] {
    modal_seen = identity_of(Fl::modal());
    Fl::modal()->hide();
  }});
  steps.start();
  fltk.message_box("Installation abgebrochen");
  SCOPED_TRACE("message box");
  expect_program_identity(modal_seen);
  form.hide();
}

TEST_F(SetupWindow, ControlsSitWhereTheyBelongWithTheirTexts) {
  Tsetupfrm form;
  EXPECT_EQ(form.w(), 554);
  EXPECT_EQ(form.h(), 387);
  EXPECT_STREQ(form.label(), "Installationsprogramm für TELMOR Quendora");
  expect_box(form.Label1, {363, 248, 173, 13}, "Label1");
  expect_box(form.Label5, {8, 280, 513, 25}, "Label5");
  expect_box(form.k_ok, {96, 336, 113, 33}, "k_ok");
  expect_box(form.k_esc, {280, 335, 113, 33}, "k_esc");
  expect_box(form.Edit1, {312, 216, 25, 21}, "Edit1");
  expect_box(form.Label2, {24, 216, 281, 41}, "Label2");
  expect_box(form.Image1, {368, 16, 169, 225}, "Image1");

  EXPECT_STREQ(form.k_ok->label(), "OK");
  EXPECT_STREQ(form.k_esc->label(), "Abbrechen");
  EXPECT_STREQ(form.Edit1->value(), "C");
  EXPECT_STREQ(form.Label2->label(),
               "Bitte geben Sie das Festplattenlaufwerk an, auf dem TELMOR installiert werden "
               "soll; i.a. \"c\"");
  EXPECT_TRUE(form.Label2->align() & FL_ALIGN_WRAP);
  EXPECT_NE(form.Label1->label(), nullptr);
  EXPECT_TRUE(form.Label5->label() == nullptr || std::string(form.Label5->label()).empty());
  EXPECT_EQ(form.Label5->labelcolor(), fl_rgb_color(0, 0, 128));
  EXPECT_EQ(form.Label5->labelfont(), FL_HELVETICA_BOLD);
  EXPECT_NE(form.Image1->image(), nullptr);
  EXPECT_EQ(form.k_esc->shortcut(), FL_Escape);

  // What the run reads and writes through the interface.
  EXPECT_EQ(fltk.setup_caption(), cp1252("Installationsprogramm für TELMOR Quendora"));
  fltk.set_status(cp1252("\\WTELMORD\\TDB\\text.txt wird kopiert"));
  EXPECT_STREQ(form.Label5->label(), "\\WTELMORD\\TDB\\text.txt wird kopiert");
  fltk.set_status("a@b & c");
  EXPECT_STREQ(form.Label5->label(), "a@@b & c");  // drawn as typed
}

TEST_F(SetupWindow, TypedLettersTurnToUpperCase) {
  Tsetupfrm form;
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.shown() && Fl::focus() == form.Edit1; }));
  form.Edit1->value("");
  type_key(&form, 'd', "d");
  type_key(&form, 'e', "e");
  type_key(&form, 0xe4, "ä");
  EXPECT_STREQ(form.Edit1->value(), "DEÄ");
  EXPECT_EQ(fltk.setup_letter(), cp1252("DEÄ"));
  // Digits and capitals stay as typed.
  form.Edit1->value("");
  type_key(&form, '4', "4");
  type_key(&form, 'F', "F");
  EXPECT_STREQ(form.Edit1->value(), "4F");
  form.hide();
}

// Pixels of the letter field that show the selection colour.
int selection_pixels(Tsetupfrm& form) {
  Fl::flush();
  form.make_current();
  UpperCaseInput* e = form.Edit1;
  uchar* img = fl_read_image(nullptr, e->x() + 2, e->y() + 2, e->w() - 4, e->h() - 4);
  uchar r, g, b;
  Fl::get_color(e->selection_color(), r, g, b);
  int n = 0;
  for (int i = 0; i < (e->w() - 4) * (e->h() - 4); ++i)
    if (img[3 * i] == r && img[3 * i + 1] == g && img[3 * i + 2] == b) ++n;
  delete[] img;
  return n;
}

TEST_F(SetupWindow, SelectionStaysVisibleWhenTheFieldLosesFocus) {
  Tsetupfrm form;
  form.show();
  ASSERT_TRUE(pump_until([&] { return Fl::focus() == form.Edit1; }));
  form.Edit1->position(0, 1);  // "C" selected
  form.Edit1->redraw();
  const int focused = selection_pixels(form);
  EXPECT_GT(focused, 20);
  form.k_ok->take_focus();
  form.Edit1->redraw();
  EXPECT_NE(Fl::focus(), form.Edit1);
  EXPECT_EQ(selection_pixels(form), focused);
  form.Edit1->position(1, 1);  // no selection: nothing highlighted
  form.Edit1->redraw();
  EXPECT_EQ(selection_pixels(form), 0);
  form.hide();
}

TEST_F(SetupWindow, RunControlsHideAndDisableAndEscapeThenNoLongerCloses) {
  Tsetupfrm form;
  form.show();
  ASSERT_TRUE(pump_until([&] { return Fl::focus() == form.Edit1; }));
  fltk.set_setup_letter("F");
  EXPECT_STREQ(form.Edit1->value(), "F");
  fltk.hide_setup_prompt();
  fltk.disable_setup_buttons();
  EXPECT_FALSE(form.Label2->visible());
  EXPECT_FALSE(form.Edit1->visible());
  EXPECT_FALSE(form.k_ok->active());
  EXPECT_FALSE(form.k_esc->active());
  form.do_callback();  // the close box or Escape while the run works
  EXPECT_TRUE(form.shown());
  form.hide();
}

TEST_F(SetupWindow, EscapeLeavesTheSetup) {
  Tsetupfrm form;
  form.show();
  ASSERT_TRUE(pump_until([&] { return Fl::focus() == form.Edit1; }));
  type_key(&form, FL_Escape, "\x1b");
  EXPECT_TRUE(pump_until([&] { return !form.shown(); }));
}

TEST_F(SetupWindow, ActivationProposesTheOneDriveFound) {
  drives.add_drive('E');
  drives.mkdir('E', "wtelmord");
  Tsetupfrm form;
  form.show();
  ASSERT_TRUE(pump_until([&] { return std::string(form.Edit1->value()) == "E"; }));
  EXPECT_EQ(Fl::focus(), form.Edit1);
  EXPECT_FALSE(rs().source_dir.empty());
  form.hide();
}

TEST_F(SetupWindow, DriveChoiceListsItemsAndEnablesCloseOnlyAfterAPick) {
  DriveChoiceWindow w;
  w.label1 = "WTELMORD auf verschiedenen Laufwerken gefunden";
  w.items = {"D   ", "F   "};
  bool ran = false;
  WindowSteps steps({{modal_is<Tsetupzeiglwsfrm>(), [&] {
    ran = true;
    auto* f = dynamic_cast<Tsetupzeiglwsfrm*>(Fl::modal());
    EXPECT_EQ(f->w(), 416);
    EXPECT_EQ(f->h(), 315);
    EXPECT_STREQ(f->Label1->label(), "WTELMORD auf verschiedenen Laufwerken gefunden");
    EXPECT_STREQ(f->Label3->label(), "Bitte wählen Sie das entsprechende Laufwerk aus");
    EXPECT_STREQ(f->RadioGroup1->label(), "Laufwerke");
    expect_box(f->RadioGroup1, {96, 88, 185, 72}, "RadioGroup1");
    expect_box(f->button_ok, {128, 256, 113, 33}, "button_ok");
    ASSERT_EQ(f->items.size(), 2u);
    EXPECT_STREQ(f->items[0]->label(), "D   ");
    EXPECT_STREQ(f->items[1]->label(), "F   ");
    EXPECT_STREQ(f->button_ok->label(), "S&chließen");
    EXPECT_FALSE(f->button_ok->active());
    f->items[1]->setonly();
    f->items[1]->do_callback();
    EXPECT_TRUE(f->button_ok->active());
    f->button_ok->do_callback();
    EXPECT_FALSE(f->shown());
    if (f->shown()) f->hide();
  }}});
  steps.start();
  EXPECT_EQ(fltk.show_drive_choice(w), 2);
  EXPECT_TRUE(ran);
}

TEST_F(SetupWindow, DriveChoiceGroupGrowsWithTheItems) {
  // Up to six items at 20 pixels each; more share the room above "Schließen", so that every one
  // of ten stays in the window, clear of the button, and can be clicked.
  for (int count : {2, 5, 6, 7, 10}) {
    SCOPED_TRACE(count);
    DriveChoiceWindow w;
    for (int i = 0; i < count; ++i) w.items.push_back(std::string(1, char('D' + i)) + "   ");
    Tsetupzeiglwsfrm form(w);
    EXPECT_EQ(form.w(), 416);
    EXPECT_EQ(form.h(), 315);
    if (count <= 6) EXPECT_EQ(form.RadioGroup1->h(), 20 * count + 32);
    EXPECT_LT(form.RadioGroup1->y() + form.RadioGroup1->h(), form.button_ok->y());
    ASSERT_EQ(form.items.size(), static_cast<std::size_t>(count));
    for (const Fl_Widget* item : form.items) {
      EXPECT_GE(item->h(), 12);
      EXPECT_GE(item->y(), form.RadioGroup1->y());
      EXPECT_LE(item->y() + item->h(), form.RadioGroup1->y() + form.RadioGroup1->h());
      EXPECT_LE(item->y() + item->h(), form.button_ok->y());
    }
  }
}

TEST_F(SetupWindow, TenDrivesEachPickedByAClick) {
  DriveChoiceWindow w;
  w.label1 = "WTELMORD auf verschiedenen Laufwerken gefunden";
  for (int i = 0; i < 10; ++i) w.items.push_back(std::string(1, char('D' + i)) + "   ");
  bool ran = false;
  WindowSteps steps({{modal_is<Tsetupzeiglwsfrm>(), [&] {
    ran = true;
    auto* f = dynamic_cast<Tsetupzeiglwsfrm*>(Fl::modal());
    // A press and release of the mouse in the middle of each item, as a person clicks: each
    // one is picked, none lies under the button or past the window's edge.
    for (std::size_t i = 0; i < f->items.size(); ++i) {
      Fl_Widget* item = f->items[i];
      Fl::e_x = item->x() + item->w() / 2;
      Fl::e_y = item->y() + item->h() / 2;
      Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
      Fl::e_state = FL_BUTTON1;
      f->handle(FL_PUSH);
      Fl::e_state = 0;
      f->handle(FL_RELEASE);
      EXPECT_EQ(f->chosen_index, static_cast<int>(i) + 1) << "item " << i + 1;
    }
    EXPECT_TRUE(f->button_ok->active());
    f->button_ok->do_callback();
    if (f->shown()) f->hide();
  }}});
  steps.start();
  EXPECT_EQ(fltk.show_drive_choice(w), 10);
  EXPECT_TRUE(ran);
}

}  // namespace
