// Windows over windows, under Xvfb without a window manager: the plain message box, a help
// window opened for real over the question and information windows and closed by a key, and
// where the focus and the modal window are once it has gone.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstring>

#include <functional>
#include <string>
#include <utility>

#include "runtime/text.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/frage.h"
#include "runtime/windows/hilfe.h"
#include "runtime/windows/info.h"
#include "tests/support/window_steps.h"

namespace {

class NestedWindows : public testing::Test {
 protected:
  void TearDown() override {
    while (Fl::first_window() != nullptr) Fl::first_window()->hide();
    Fl::check();
  }
};

HelpWindow help() {
  HelpWindow h;
  h.caption = "Hilfe (965)";
  h.close_caption = cp1252("&Schließen");
  h.lines[0] = "Erste Zeile";
  return h;
}

// An information window with cancel and help enabled; `on_help` opens what goes over it.
InfoWindow info_with_help(std::function<void()> on_help) {
  InfoWindow w;
  w.caption = "Information  (9601)";
  w.text = "Text";
  w.cancel_caption = "&Abbrechen";
  w.help_caption = "&Hilfe";
  w.cancel_enabled = true;
  w.help_enabled = true;
  w.on_help = std::move(on_help);
  return w;
}

// The button of `w` with that caption.
Fl_Button* button_labelled(Fl_Window* w, const char* label) {
  for (int i = 0; i < w->children(); ++i) {
    auto* b = dynamic_cast<Fl_Button*>(w->child(i));
    if (b != nullptr && b->label() != nullptr && std::string(b->label()) == label) return b;
  }
  return nullptr;
}

TEST_F(NestedWindows, PlainMessageBoxHasOneOkButtonAndIsCentred) {
  int x = 0, y = 0, sw = 0, sh = 0;
  Fl::screen_work_area(x, y, sw, sh);
  Fl_Window* box = nullptr;
  int box_x = -1, box_y = -1, box_w = 0, box_h = 0, buttons = 0, text_lines = 0;
  std::string caption, ok;
  WindowSteps steps({[&] {
                       box = Fl::modal();
                       ASSERT_NE(box, nullptr);
                       caption = box->label() != nullptr ? box->label() : "";
                       box_x = box->x(), box_y = box->y(), box_w = box->w(), box_h = box->h();
                       for (int i = 0; i < box->children(); ++i) {
                         const Fl_Widget* c = box->child(i);
                         if (c->label() != nullptr && std::strstr(c->label(), "Laufwerk") != nullptr) {
                           // Drawn as FLTK draws a left-aligned label: 3 pixels in from each side.
                           fl_font(c->labelfont(), c->labelsize());
                           int tw = c->w() - 6, th = 0;
                           fl_measure(c->label(), tw, th);
                           text_lines = th / fl_height();
                         }
                         auto* b = dynamic_cast<Fl_Button*>(box->child(i));
                         if (b != nullptr && b->visible()) {
                           ++buttons;
                           if (b->visible()) ok = b->label() != nullptr ? b->label() : "";
                         }
                       }
                     },
                     [&] { key_press(FL_Enter); }});
  steps.start();
  FltkUi().message_box(cp1252("Ungültige Laufwerkbezeichnung"));
  EXPECT_TRUE(steps.finished()) << "Enter closed the box";
  EXPECT_EQ(caption, "TELMOR-Setup");
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(ok, "OK");
  EXPECT_EQ(box_x, x + (sw - box_w) / 2);
  EXPECT_EQ(box_y, y + (sh - box_h) / 2);
  EXPECT_EQ(text_lines, 1) << "a short message is not broken over lines";
}

// The focus a window had before a box went over it comes back when the box closes.
TEST_F(NestedWindows, FocusComesBackAfterAPlainMessageBox) {
  const InfoWindow w = info_with_help([] { FltkUi().message_box("Box"); });
  Tinfofrm* below = nullptr;
  bool focus_back = false, modal_back = false;
  WindowSteps steps({{modal_is<Tinfofrm>(),
                      [&] {
                        below = dynamic_cast<Tinfofrm*>(Fl::modal());
                        below->button_Hilfe->take_focus();
                        key_press(' ');  // the focused help button: the box opens
                      }},
                     {modal_captioned("TELMOR-Setup"), [&] { key_press(FL_Enter); }},
                     {modal_is<Tinfofrm>(), [&] {
                       focus_back = Fl::focus() == below->button_Hilfe;
                       modal_back = Fl::modal() == below;
                       key_press(FL_Escape);
                     }}});
  steps.start();
  EXPECT_EQ(FltkUi().show_info_window(w), WindowResult::cancel);
  ASSERT_TRUE(steps.finished());
  EXPECT_TRUE(modal_back);
  EXPECT_TRUE(focus_back);
}

struct AfterHelp {
  const char* name;
  bool default_yes;
  const char* focus_before_f1;  // the caption of the button the user moved the focus to
  bool focus_taken;             // X took the keyboard away as the help window went
  WindowResult answer;          // of Enter once the help window has closed
};

// What FLTK does when X moves the keyboard focus away from its windows (no window manager,
// the pointer outside them): no widget keeps the focus.
void x_takes_the_focus() { Fl::focus(nullptr); }

class QuestionAfterHelp : public NestedWindows, public testing::WithParamInterface<AfterHelp> {};

// Every activation, also the one after the help window, puts the focus on the default answer.
TEST_P(QuestionAfterHelp, EnterGivesTheDefaultAnswer) {
  const AfterHelp& c = GetParam();
  QuestionWindow q;
  q.caption = "Frage  (9910)";
  q.text = "Anderes Laufwerk";
  q.yes_caption = "&Ja";
  q.no_caption = "&Nein";
  q.cancel_caption = "&Abbrechen";
  q.help_caption = "&Hilfe";
  q.cancel_enabled = true;
  q.help_enabled = true;
  q.default_yes = c.default_yes;
  q.on_help = [] { FltkUi().show_help_window(help()); };
  std::string help_caption;
  bool focus_on_default = false, modal_back = false;
  WindowSteps steps({{modal_is<Tfragefrm>(),
                      [&] {
                        auto* below = dynamic_cast<Tfragefrm*>(Fl::modal());
                        button_labelled(below, c.focus_before_f1)->take_focus();
                        key_press(FL_F + 1);
                      }},
                     {modal_is<Thilfefrm>(),
                      [&] {
                        help_caption = Fl::modal()->label();
                        key_press(FL_Enter);  // closes the help window
                      }},
                     {modal_is<Tfragefrm>(), [&] {
                       auto* below = dynamic_cast<Tfragefrm*>(Fl::modal());
                       modal_back = below != nullptr;
                       if (!modal_back) return;
                       focus_on_default = Fl::focus() == (c.default_yes ? below->button_ja : below->button_nein);
                       if (c.focus_taken) x_takes_the_focus();
                       key_press(FL_Enter);
                     }}});
  steps.start();
  const WindowResult answer = FltkUi().show_question_window(q);
  ASSERT_TRUE(steps.finished());
  EXPECT_EQ(help_caption, "Hilfe (965)");
  EXPECT_TRUE(modal_back);
  EXPECT_TRUE(focus_on_default);
  EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuestionAfterHelp,
                         testing::Values(AfterHelp{"DefaultNo", false, "&Nein", false, WindowResult::no},
                                         AfterHelp{"DefaultNoHelpClicked", false, "&Hilfe", false, WindowResult::no},
                                         AfterHelp{"DefaultNoFocusTaken", false, "&Nein", true, WindowResult::no},
                                         AfterHelp{"DefaultYes", true, "&Ja", false, WindowResult::yes},
                                         AfterHelp{"DefaultYesFocusOnNo", true, "&Nein", false, WindowResult::yes},
                                         AfterHelp{"DefaultYesFocusTaken", true, "&Nein", true, WindowResult::yes}),
                         [](const testing::TestParamInfo<AfterHelp>& p) { return std::string(p.param.name); });

// The information window keeps the focus where the user put it: after the help window, and
// when X has taken the keyboard away meanwhile, Enter presses that button, not OK.
TEST_F(NestedWindows, InformationWindowKeepsTheUsersFocusAfterHelp) {
  const InfoWindow w = info_with_help([] { FltkUi().show_help_window(help()); });
  Tinfofrm* below = nullptr;
  bool focus_back = false;
  WindowSteps steps({{modal_is<Tinfofrm>(),
                      [&] {
                        below = dynamic_cast<Tinfofrm*>(Fl::modal());
                        key_press(FL_Tab);  // from OK to "Abbrechen"
                        key_press(FL_F + 1);
                      }},
                     {modal_is<Thilfefrm>(), [&] { key_press(FL_Enter); }},
                     {modal_is<Tinfofrm>(), [&] {
                       focus_back = Fl::focus() == below->button_esc;
                       x_takes_the_focus();
                       key_press(FL_Enter);
                     }}});
  steps.start();
  EXPECT_EQ(FltkUi().show_info_window(w), WindowResult::cancel);
  ASSERT_TRUE(steps.finished());
  EXPECT_TRUE(focus_back);
}

}  // namespace
