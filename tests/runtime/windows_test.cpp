// The runtime's FLTK windows under Xvfb: geometry, fonts, keys, focus, the closing screen's timer
// and the embedded pictures.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "runtime/text.h"
#include "runtime/utilities.h"
#include "runtime/windows/endebild.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/frage.h"
#include "runtime/windows/hilfe.h"
#include "runtime/windows/info.h"
#include "runtime/windows/pictures.h"
#include "tests/support/window_steps.h"

namespace {

// Checks the FLTK windows in two ways. Some tests build a window object directly, read its widgets
// and send it keys with press(). Others go through FltkUi, whose calls return only once the window
// has closed; there WindowSteps has to be started first, because its steps act on the window from
// inside that call. Place pairs a widget with the rectangle it should have, and expect_places
// compares the two. info(), question() and closing() build the descriptions the windows are made
// from, and the fixture hides whatever a test leaves open.
struct Place {
  const char* name;
  Fl_Widget* widget;
  int x, y, w, h;
};

void expect_places(const std::vector<Place>& places) {
  for (const Place& p : places) {
    // Puts the widget's name into the failure message, as the four checks below look alike for
    // every widget.
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.widget->x(), p.x);
    EXPECT_EQ(p.widget->y(), p.y);
    EXPECT_EQ(p.widget->w(), p.w);
    EXPECT_EQ(p.widget->h(), p.h);
  }
}

// The null check must come first, since strlen needs a string. fl_utf8test returns 0 for an
// illegal sequence; plain ASCII counts as valid.
bool valid_utf8(const char* s) { return s != nullptr && fl_utf8test(s, static_cast<unsigned>(std::strlen(s))) != 0; }

// Sends a key event the way the event loop does: to the focus widget and its parents first.
int press(Fl_Window* w, int key, int event = FL_KEYDOWN) {
  // FLTK's handlers read the key from these globals, not from arguments. All of them are set,
  // since modifiers or text left by an earlier event could change how the key is taken.
  Fl::e_keysym = key;
  Fl::e_state = 0;
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  return Fl::handle(event, w);
}

// Builds the description of an information window with the cancel and help buttons switched on or
// off. The captions of both are set in either case, because a disabled button still shows its
// label.
InfoWindow info(bool cancel, bool help, bool error_style = false) {
  InfoWindow w;
  w.caption = cp1252("Information  (9601)");
  // Texts go into a window in code page 1252 and must come out as UTF-8 labels. The umlaut makes a
  // missing conversion show up in the layout test.
  w.text = cp1252("Auf dem Laufwerk sind weniger als 10 MB frei. Bitte schaffen Sie Platz für die Daten.");
  w.error_style = error_style;
  w.cancel_caption = "&Abbrechen";
  w.help_caption = "&Hilfe";
  w.cancel_enabled = cancel;
  w.help_enabled = help;
  return w;
}

// help_enabled is left at its default, with which the layout test finds the help button inactive.
QuestionWindow question(bool default_yes, bool cancel) {
  QuestionWindow w;
  w.caption = "Frage  (9910)";
  w.text = cp1252("Möchten Sie ein anderes Laufwerk angeben?");
  w.yes_caption = "&Ja";
  w.no_caption = "&Nein";
  w.cancel_caption = "&Abbrechen";
  w.help_caption = "&Hilfe";
  w.cancel_enabled = cancel;
  w.default_yes = default_yes;
  return w;
}

class Windows : public testing::Test {
 protected:
  // Hiding a window takes it out of FLTK's list, so first_window() moves on until none is left.
  // The check afterwards lets FLTK handle what is still pending, so that it does not reach the
  // next test.
  void TearDown() override {
    while (Fl::first_window() != nullptr) Fl::first_window()->hide();
    Fl::check();
  }
};

TEST_F(Windows, InfoWindowLayoutAndTexts) {
  // Cancel off and help on: both buttons keep their place and label, and only active() tells them
  // apart.
  Tinfofrm f(info(false, true));
  EXPECT_EQ(f.w(), 588);
  EXPECT_EQ(f.h(), 145);
  expect_places({{"button_ok", f.button_ok, 56, 96, 113, 33},
                 {"button_esc", f.button_esc, 224, 96, 113, 33},
                 {"Label1", f.Label1, 56, 16, 513, 57},
                 {"button_Hilfe", f.button_Hilfe, 392, 96, 113, 33},
                 {"Image1", f.Image1, 0, 0, 65, 105}});
  EXPECT_STREQ(f.label(), "Information  (9601)");
  EXPECT_STREQ(f.button_ok->label(), "&OK");
  EXPECT_STREQ(f.button_esc->label(), "&Abbrechen");
  EXPECT_STREQ(f.Label1->label(),
               "Auf dem Laufwerk sind weniger als 10 MB frei. Bitte schaffen Sie Platz für die Daten.");
  EXPECT_TRUE(valid_utf8(f.Label1->label()));
  EXPECT_EQ(f.Label1->labelsize(), 15);
  EXPECT_EQ(f.Label1->labelfont(), FL_HELVETICA);
  EXPECT_EQ(f.Label1->labelcolor(), FL_BLACK);
  EXPECT_NE(f.Label1->align() & FL_ALIGN_WRAP, 0u);
  EXPECT_FALSE(f.button_esc->active());
  EXPECT_TRUE(f.button_Hilfe->active());
  // Stops the test here if there is no picture, as the next line dereferences it.
  ASSERT_NE(f.Image1->image(), nullptr);
  EXPECT_EQ(f.Image1->image()->w(), 65);
}

// Height that FLTK needs to draw a box's label inside its width (symbols and wrapping included).
int label_height(Fl_Widget* w) {
  // fl_measure works with the current font, so the label's own font has to be selected first.
  fl_font(w->labelfont(), w->labelsize());
  // On entry the width is the limit at which fl_measure wraps; 0 means no wrapping.
  int mw = (w->align() & FL_ALIGN_WRAP) ? w->w() : 0, mh = w->h();
  fl_measure(w->label(), mw, mh);
  return mh;
}

TEST_F(Windows, AnAtSignInATextIsShownNotTakenForASymbol) {
  InfoWindow w = info(false, false);
  w.text = "Fragen an info@telmor.example";
  Tinfofrm f(w);
  fl_font(FL_HELVETICA, 15);
  int plain_w = 0, plain_h = 0, shown_w = 0, shown_h = 0;
  fl_measure("Fragen an info@telmor.example", plain_w, plain_h, 0);  // symbols off
  // Measured with symbols on, the way a label is drawn. A doubled "@" then counts as one
  // character, so the sizes agree only if the window escaped the sign.
  fl_measure(f.Label1->label(), shown_w, shown_h);
  // Drawn as the literal text: one line, no room set aside for a symbol.
  EXPECT_EQ(shown_h, plain_h);
  EXPECT_EQ(shown_w, plain_w);
}

// The plain message box shows archive entry names, which may hold an "@".
TEST_F(Windows, APlainMessageBoxShowsAnAtSignAsWritten) {
  // Static, like the two variables below, so that the step's lambda can use them without capturing
  // anything.
  static const char* const text = "Probleme bei der Installation;Fehler :6/5\\WTELMORD\\A@B.DLL";
  static std::string shown;
  static int shown_size = 0;
  // Static variables outlive the test, so a repeated run would otherwise start with the old label.
  shown.clear();
  WindowSteps steps({[] {
    Fl_Window* box = Fl::modal();
    for (int i = 0; i < box->children(); ++i) {
      const Fl_Widget* c = box->child(i);
      if (c->label() != nullptr && std::strstr(c->label(), "A@") != nullptr) {
        // Copied, because the label belongs to the box and is needed after the box has closed.
        shown = c->label();
        shown_size = c->labelsize();
      }
    }
    // Ends the modal box, which lets message_box return.
    box->hide();
  }});
  steps.start();
  FltkUi ui;
  ui.message_box(text);
  // An empty string means that no label with the sign was found, and the comparison below would
  // say nothing about the box.
  ASSERT_FALSE(shown.empty());
  // The size is the one the box really used, so that both measurements are made in the same font.
  fl_font(FL_HELVETICA, shown_size);
  int plain_w = 0, plain_h = 0, shown_w = 0, shown_h = 0;
  fl_measure(text, plain_w, plain_h, 0);  // symbols off
  fl_measure(shown.c_str(), shown_w, shown_h);
  EXPECT_EQ(shown_h, plain_h);
  EXPECT_EQ(shown_w, plain_w);
}

// The style changes colour and weight together, while the disabled help button shows that it has
// no influence on the buttons.
TEST_F(Windows, ErrorStyleIsRedAndBold) {
  Tinfofrm f(info(false, false, true));
  EXPECT_EQ(f.Label1->labelcolor(), FL_RED);
  EXPECT_EQ(f.Label1->labelfont(), FL_HELVETICA_BOLD);
  EXPECT_FALSE(f.button_Hilfe->active());
}

TEST_F(Windows, F1OpensHelpOnKeyDownAndKeyUpEvenWithTheHelpButtonDisabled) {
  InfoWindow w = info(false, false);
  int helps = 0;
  w.on_help = [&] { ++helps; };
  Tinfofrm f(w);
  f.show();
  // The focus lies on a button, so F1 is offered to a widget that has no use for it and must still
  // reach the window.
  ASSERT_EQ(Fl::focus(), f.button_ok);
  EXPECT_EQ(press(&f, FL_F + 1, FL_KEYDOWN), 1);
  EXPECT_EQ(helps, 1);
  // Key up counts as a second request: one full press of F1 calls on_help twice.
  EXPECT_EQ(press(&f, FL_F + 1, FL_KEYUP), 1);
  EXPECT_EQ(helps, 2);
  EXPECT_TRUE(f.shown());
}

TEST_F(Windows, EscapeClosesOnlyThroughAnEnabledCancelButton) {
  {
    Tinfofrm f(info(false, false));
    f.show();
    press(&f, FL_Escape);
    EXPECT_TRUE(f.shown());
    // The window's own close request (title bar, window manager) is refused as well.
    f.do_callback();
    EXPECT_TRUE(f.shown());
    // Enter goes to the focused OK button. That it closes the window shows that the two requests
    // before were refused and the window was still working.
    press(&f, FL_Enter);
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.result, WindowResult::ok);
  }
  {
    Tinfofrm f(info(true, false));
    f.show();
    press(&f, FL_Escape);
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.result, WindowResult::cancel);
  }
}

TEST_F(Windows, EnterPressesTheFocusedButton) {
  Tinfofrm f(info(true, false));
  f.show();
  // take_focus fails on a widget that cannot take the focus, such as a disabled button, so this
  // needs a window with cancel enabled.
  ASSERT_TRUE(f.button_esc->take_focus());
  press(&f, FL_Enter);
  EXPECT_FALSE(f.shown());
  EXPECT_EQ(f.result, WindowResult::cancel);
}

TEST_F(Windows, QuestionWindowLayout) {
  Tfragefrm f(question(true, false));
  EXPECT_EQ(f.w(), 621);
  EXPECT_EQ(f.h(), 131);
  expect_places({{"Label1", f.Label1, 56, 16, 537, 49},
                 {"button_ja", f.button_ja, 32, 88, 113, 33},
                 {"button_nein", f.button_nein, 176, 88, 113, 33},
                 {"button_esc", f.button_esc, 320, 88, 113, 33},
                 {"button_Hilfe", f.button_Hilfe, 464, 88, 113, 33},
                 {"Image1", f.Image1, 0, 0, 65, 105}});
  EXPECT_STREQ(f.Label1->label(), "Möchten Sie ein anderes Laufwerk angeben?");
  EXPECT_TRUE(valid_utf8(f.Label1->label()));
  EXPECT_EQ(f.Label1->labelsize(), 15);
  EXPECT_FALSE(f.button_esc->active());
  EXPECT_FALSE(f.button_Hilfe->active());
  // The cancel button carries its picture even while it is disabled.
  EXPECT_NE(f.button_esc->image(), nullptr);
}

// One key press on a fresh question window. `result` is compared only where `closes` is true; in
// the Escape case without a cancel button it has no effect.
struct AnswerCase {
  bool default_yes;
  bool cancel;
  int key;
  WindowResult result;
  bool closes;
};

class QuestionKeys : public Windows, public testing::WithParamInterface<AnswerCase> {};

TEST_P(QuestionKeys, FocusOnTheDefaultAnswer) {
  const AnswerCase& c = GetParam();
  Tfragefrm f(question(c.default_yes, c.cancel));
  f.show();
  // Checked before the key is sent, since Enter answers with whichever button has the focus.
  EXPECT_EQ(Fl::focus(), c.default_yes ? f.button_ja : f.button_nein);
  press(&f, c.key);
  EXPECT_EQ(f.shown(), !c.closes);
  if (c.closes) {
    EXPECT_EQ(f.result, c.result);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuestionKeys,
                         testing::Values(AnswerCase{false, false, FL_Enter, WindowResult::no, true},
                                         AnswerCase{true, false, FL_Enter, WindowResult::yes, true},
                                         AnswerCase{true, false, FL_KP_Enter, WindowResult::yes, true},
                                         AnswerCase{true, false, FL_Escape, WindowResult::cancel, false},
                                         AnswerCase{true, true, FL_Escape, WindowResult::cancel, true},
                                         AnswerCase{false, true, FL_Escape, WindowResult::cancel, true}),
                         [](const testing::TestParamInfo<AnswerCase>& p) {
                           const char* key = p.param.key == FL_Escape ? "Escape"
                                             : p.param.key == FL_Enter ? "Enter"
                                                                       : "KeypadEnter";
                           // Test names have to be unique, so two rows must differ in default,
                           // cancel or key. The fifth row, for example, becomes
                           // DefaultYesWithCancelEscape.
                           return std::string(p.param.default_yes ? "DefaultYes" : "DefaultNo") +
                                  (p.param.cancel ? "WithCancel" : "") + key;
                         });

TEST_F(Windows, QuestionF1AndRefocusAfterActivation) {
  QuestionWindow w = question(false, true);
  int helps = 0;
  w.on_help = [&] { ++helps; };
  Tfragefrm f(w);
  f.show();
  press(&f, FL_F + 1);
  press(&f, FL_F + 1, FL_KEYUP);
  EXPECT_EQ(helps, 2);
  // Coming back to the window (say after the help window) puts the focus on the default again.
  f.button_esc->take_focus();
  // The event is sent by hand while the focus is on the cancel button, so a window that ignored it
  // would fail the next check.
  f.handle(FL_FOCUS);
  EXPECT_EQ(Fl::focus(), f.button_nein);
}

TEST_F(Windows, HelpWindowShowsTenLinesInAFixedPitchFont) {
  HelpWindow w;
  w.caption = "Hilfe (965)";
  w.close_caption = cp1252("&Schließen");
  w.lines[0] = cp1252("Allgemeine Hilfe für Teichwirte");
  w.lines[2] = "dritte";
  Thilfefrm f(w);
  EXPECT_EQ(f.w(), 633);
  EXPECT_EQ(f.h(), 341);
  expect_places({{"button_ende", f.button_ende, 264, 296, 113, 33},
                 {"StaticText1", f.StaticText1, 8, 72, 601, 201},
                 {"Image1", f.Image1, 0, 0, 65, 105}});
  EXPECT_STREQ(f.label(), "Hilfe (965)");
  EXPECT_STREQ(f.button_ende->label(), "&Schließen");
  EXPECT_STREQ(f.StaticText1->label(), "Allgemeine Hilfe für Teichwirte\n\ndritte\n\n\n\n\n\n\n\n");
  EXPECT_TRUE(valid_utf8(f.StaticText1->label()));
  EXPECT_EQ(f.StaticText1->labelfont(), FL_COURIER);
  EXPECT_EQ(f.StaticText1->labelsize(), 13);
  // A help line of 75 characters, the most the catalogue holds, fits the field's width.
  fl_font(f.StaticText1->labelfont(), f.StaticText1->labelsize());
  // In a fixed-pitch font every character is equally wide, so 75 times "W" stands for any line of
  // that length.
  EXPECT_LE(fl_width(std::string(75, 'W').c_str()), f.StaticText1->w());
  EXPECT_EQ(f.color(), fl_rgb_color(192, 220, 192));
  f.show();
  EXPECT_EQ(Fl::focus(), f.button_ende);
  // Escape leaves the help window open; it closes through the callback of its button.
  press(&f, FL_Escape);
  EXPECT_TRUE(f.shown());
  f.button_ende->do_callback();
  EXPECT_FALSE(f.shown());
}

// Sets the caption, the first label and the desktop flag. `wide` chooses between the fixed size
// and the maximised window.
ClosingScreen closing(bool wide) {
  ClosingScreen s;
  s.caption = cp1252("Installationsprogramm für TELMOR");
  s.label1 = "Auf Wiedersehen!";
  s.wide_desktop = wide;
  return s;
}

TEST_F(Windows, ClosingScreenControls) {
  Tendebildfrm f(closing(true));
  EXPECT_EQ(f.color(), navy());
  EXPECT_STREQ(f.label(), "Installationsprogramm für TELMOR");
  EXPECT_EQ(f.Label1->x(), 48);
  EXPECT_EQ(f.Label1->y(), 248);
  // The width depends on the font, so only a lower bound is checked here and Label1 is left out of
  // the exact places below.
  EXPECT_GT(f.Label1->w(), 81);  // sized to its text
  EXPECT_STREQ(f.Label1->label(), "Auf Wiedersehen!");
  EXPECT_EQ(f.Label1->labelsize(), 27);
  EXPECT_EQ(f.Label1->labelcolor(), FL_YELLOW);
  expect_places({{"Label2", f.Label2, 488, 368, 126, 18},
                 {"Label3", f.Label3, 488, 392, 169, 145},
                 {"Image1", f.Image1, 424, 368, 33, 33},
                 {"Image2", f.Image2, 88, 48, 561, 161},
                 {"Image3", f.Image3, 648, 8, 128, 73},
                 {"Label7", f.Label7, 200, 320, 130, 18},
                 {"Label8", f.Label8, 200, 360, 130, 18},
                 {"Label9", f.Label9, 200, 400, 130, 18}});
  EXPECT_STREQ(f.Label2->label(), "KALVEN-Software");
  EXPECT_STREQ(f.Label9->label(), "KALVEN-Software");
  EXPECT_EQ(f.Label9->labelcolor(), FL_WHITE);
  EXPECT_EQ(f.Label7->labelfont(), FL_HELVETICA_BOLD);
  EXPECT_STREQ(f.Image1->tooltip(), "KALVEN Software");
  // The casts give the list one element type, which the range loop needs. These controls exist but
  // must stay invisible.
  for (Fl_Widget* hidden : {static_cast<Fl_Widget*>(f.Label4), static_cast<Fl_Widget*>(f.Label5),
                            static_cast<Fl_Widget*>(f.Label6), static_cast<Fl_Widget*>(f.Image4)})
    EXPECT_FALSE(hidden->visible());
  for (Fl_Box* l : {f.Label2, f.Label3, f.Label7, f.Label9}) EXPECT_TRUE(valid_utf8(l->label()));
  // The contact lines fit their fixed box, and no label holds a lone "@" (a symbol to FLTK).
  EXPECT_LE(label_height(f.Label3), f.Label3->h()) << f.Label3->label();
  for (int i = 0; i < f.children(); ++i) {
    const char* l = f.child(i)->label();
    for (const char* p = l; p != nullptr && *p != 0; ++p)
      if (*p == '@') {
        ASSERT_EQ(p[1], '@') << l;
        // Steps over the second sign of a pair. Otherwise it would be taken for the first of a new
        // pair, and "a@@b" would fail at the "b".
        ++p;
      }
  }
}

TEST_F(Windows, ClosingScreenSizeFollowsTheDesktop) {
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h);
  Tendebildfrm wide(closing(true));
  EXPECT_EQ(wide.w(), 808);
  EXPECT_EQ(wide.h(), 580);
  EXPECT_FALSE(wide.maximised);
  // The work area need not begin at 0, so its left edge is added. For x = 0 and w = 1280 the
  // window starts at (1280 - 808) / 2 = 236.
  EXPECT_EQ(wide.x(), x + (w - 808) / 2);
  Tendebildfrm narrow(closing(false));
  EXPECT_TRUE(narrow.maximised);
  // A maximised window takes the size of the work area, so these values depend on the screen of
  // the test run.
  EXPECT_EQ(narrow.w(), w);
  EXPECT_EQ(narrow.h(), h);
}

// Notes the time and sets itself up again; repeat_timeout counts from the moment the last one was
// due, so delays do not add up. It goes on until remove_timeout is called.
void note_tick_every_50ms(void* ticks) {
  static_cast<std::vector<uint32_t>*>(ticks)->push_back(platform::tick_count());
  Fl::repeat_timeout(0.05, note_tick_every_50ms, ticks);
}

TEST_F(Windows, WaitMsSleepsAndStillHandlesEventsAsTheyCome) {
  FltkUi ui;
  // wait_ms reaches the windows through the global interface, so the real one has to be installed
  // first.
  set_ui(&ui);
  Fl_Window w(200, 100);
  w.show();
  Fl::check();
  std::vector<uint32_t> fired;  // tick counts of a timer that fires every 50 ms
  Fl::add_timeout(0.05, note_tick_every_50ms, &fired);
  const uint32_t start = platform::tick_count();
  // std::clock counts the processor time of this process, not the time that passes, so sleeping
  // hardly adds to it.
  const std::clock_t cpu_start = std::clock();
  wait_ms(500);
  const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const uint32_t elapsed = platform::tick_count() - start;
  // The timer writes into the local vector and would go on firing, so it has to be removed before
  // the vector dies.
  Fl::remove_timeout(note_tick_every_50ms, &fired);
  set_ui(nullptr);
  EXPECT_GE(elapsed, 500u);
  // A wide upper bound, so that a slow machine does not fail the test.
  EXPECT_LT(elapsed, 5000u);
  // The timer ran during the wait, not only when it was over.
  ASSERT_FALSE(fired.empty());
  // The first firing is due after about 50 ms. Had events been held back until the end of the
  // wait, it would come at 500 ms or later.
  EXPECT_LT(fired.front() - start, 450u);
  // A busy wait burns its 500 ms; a sleeping one next to nothing.
  EXPECT_LT(cpu_ms, 100.0);
}

TEST_F(Windows, ClosingScreenIgnoresKeysAndClosesItselfAfterTwoSeconds) {
  FltkUi ui;
  bool escape_closed = false;
  WindowSteps steps({{window_is_up<Tendebildfrm>(), [&] {
    Tendebildfrm* w = shown_window<Tendebildfrm>();
    press(w, FL_Escape);
    // Noted inside the step, while the screen is still up; once the call returns, the window is
    // closed in either case.
    escape_closed = !w->shown();
  }}});
  steps.start();
  const auto start = std::chrono::steady_clock::now();
  // Nothing in the test closes the screen, so this call returns only through the window's own
  // timer.
  ui.show_closing_screen(closing(true));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(escape_closed);
  // 100 ms of slack below the two seconds allow for the timer's accuracy, and the upper bound
  // allows for a slow machine.
  EXPECT_GE(ms, 1900);
  EXPECT_LT(ms, 10000);
  EXPECT_EQ(Fl::first_window(), nullptr);
}

TEST_F(Windows, TheModalInfoWindowSoundsBeforeItShowsAndReturnsTheButton) {
  FltkUi ui;
  InfoWindow w = info(false, false);
  // Starts as true, so the test also fails if before_show is never called.
  bool shown_at_tone = true;
  w.before_show = [&] { shown_at_tone = Fl::first_window() != nullptr && Fl::first_window()->shown(); };
  WindowSteps steps({{modal_is<Tinfofrm>(), [] {
    Fl_Window* f = Fl::modal();
    press(f, FL_Escape);  // no enabled cancel button: nothing happens
    // Enter reaches the focused OK button, closes the window and so lets show_info_window return.
    press(f, FL_Enter);
  }}});
  steps.start();
  EXPECT_EQ(ui.show_info_window(w), WindowResult::ok);
  EXPECT_FALSE(shown_at_tone);
}

// Cancel is disabled, so the answer can only come from the focused default button.
TEST_F(Windows, TheModalQuestionWindowAnswersNoByEnterWhenNoIsTheDefault) {
  FltkUi ui;
  WindowSteps steps({{modal_is<Tfragefrm>(), [] { press(Fl::modal(), FL_Enter); }}});
  steps.start();
  EXPECT_EQ(ui.show_question_window(question(false, false)), WindowResult::no);
}

TEST_F(Windows, PicturesDecodeAtTheirSizes) {
  struct Pic {
    const char* name;
    Fl_Image* image;
    int w, h;
  };
  for (const Pic& p : {Pic{"setup", setup_picture(), 169, 225}, Pic{"info", info_picture(), 65, 105},
                       Pic{"frage", question_picture(), 65, 105}, Pic{"hilfe", help_picture(), 65, 105},
                       Pic{"logo", closing_logo_picture(), 33, 33},
                       Pic{"banner", closing_banner_picture(), 561, 161},
                       Pic{"fish", closing_fish_picture(), 128, 73}}) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.image, nullptr);
    EXPECT_EQ(p.image->w(), p.w);
    EXPECT_EQ(p.image->h(), p.h);
    // Three bytes per pixel: colour without an alpha channel.
    EXPECT_EQ(p.image->d(), 3);
    EXPECT_EQ(p.image->fail(), 0);
  }
  // Proportional fitting: the tighter side decides.
  Fl_Image* fitted = fit_picture(closing_banner_picture(), 280, 280);
  // 561 x 161 goes into 280 x 280. The width needs the stronger reduction and becomes 280; the
  // height follows as 161 * 280 / 561 = 80, rounded down.
  EXPECT_EQ(fitted->w(), 280);
  EXPECT_EQ(fitted->h(), 161 * 280 / 561);
  // A picture that had to be scaled is a new image, which the caller deletes.
  delete fitted;
  // If the size already fits, the shared picture itself comes back. Callers must not delete that
  // one, so they have to compare the pointers first.
  EXPECT_EQ(fit_picture(info_picture(), 65, 105), info_picture());
}

}  // namespace
