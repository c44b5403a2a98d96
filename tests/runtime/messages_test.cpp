// The message, question and help windows as the logic builds them, and the signal tones.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/system.h"
#include "runtime/catalogue.h"
#include "conversion/data_files.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "tests/runtime/catalogue_fixture.h"
#include "tests/support/scripted_ui.h"

namespace {

using Tones = std::vector<std::pair<int, int>>;
// Pairs in the order of the first two arguments of tone_if_enabled. The long signal is five rising
// tones, the short one a single tone.
const Tones long_tones = {{100, 300}, {200, 300}, {300, 300}, {400, 300}, {500, 300}};
const Tones short_tones = {{300, 100}};

// Presses F1 (runs the window's help action) while an information or question window is open.
struct F1Ui : ScriptedUi {
  bool press_f1 = false;
  WindowResult show_info_window(const InfoWindow& w) override {
    // The help action runs before the base class records the window and takes its answer, so a
    // help window comes first in the events. A window without a help action is shown as usual.
    if (press_f1 && w.on_help) w.on_help();
    return ScriptedUi::show_info_window(w);
  }
  WindowResult show_question_window(const QuestionWindow& w) override {
    if (press_f1 && w.on_help) w.on_help();
    return ScriptedUi::show_question_window(w);
  }
};

// Gives each test an open catalogue with the standard window texts, reports of missing texts
// switched on, tones enabled and an empty tone list. The windows go to ui and the tones to the
// vector, so a test can compare both after a call. An unexpected miss shows up as an additional
// info window. Tests that need other texts close the catalogue, write a new file and open it
// again.
class Messages : public testing::Test {
 protected:
  TempDrives drives;
  F1Ui ui;
  Tones tones;

  void SetUp() override {
    set_ui(&ui);
    set_missing_text_report(show_text_box);
    put_catalogue(drives, window_texts());
    open_catalogue("\\WTELMORD\\TDB");
    // A fatal failure in SetUp keeps the test body from running, so no test reports wrong texts
    // when the catalogue itself did not open.
    ASSERT_TRUE(catalogue_state().catalogue_ok);
    catalogue_state().report_missing_texts = 1;
    set_tones_on(rs().master_rec, 1);
    platform::record_tones(&tones);
  }
  // ui is a member and dies with the fixture, so the pointer to it has to be withdrawn before
  // that.
  void TearDown() override { set_ui(nullptr); }
};

// The buttons field lists the cancel button and then the help button, with a dash for one that is
// absent. Help is offered only for a topic other than 0.
struct InfoCase {
  uint16_t help;
  bool cancel_allowed;
  WindowResult answer;
  const char* buttons;
  uint8_t exit_key;
};

class ShowInfo : public Messages, public testing::WithParamInterface<InfoCase> {};

TEST_P(ShowInfo, CaptionButtonsAndExitKey) {
  const InfoCase& c = GetParam();
  // No case expects 99, so a call that forgot to set the exit key would be noticed.
  rs().exit_key = 99;
  ui.answer("info", c.answer);
  show_info(1, c.help, c.cancel_allowed);
  const auto w = ui.of_kind("info");
  ASSERT_EQ(w.size(), 1u);
  // The caption is text T9609, two spaces and the message number in brackets.
  EXPECT_EQ(w[0].caption, "Information  (1)");
  EXPECT_EQ(w[0].text, "Meldung eins");
  EXPECT_EQ(w[0].detail, c.buttons);
  EXPECT_EQ(rs().exit_key, c.exit_key);
  EXPECT_EQ(rs().help_no, c.help);
  EXPECT_EQ(tones, long_tones);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowInfo,
                         testing::Values(InfoCase{0, false, WindowResult::ok, "-,-", 13},
                                         InfoCase{942, false, WindowResult::ok, "-,help", 13},
                                         InfoCase{0, true, WindowResult::ok, "cancel,-", 13},
                                         InfoCase{962, true, WindowResult::cancel, "cancel,help", 27}),
                         [](const testing::TestParamInfo<InfoCase>& p) {
                           return "Help" + std::to_string(p.param.help) +
                                  (p.param.cancel_allowed ? "Cancel" : "NoCancel") +
                                  (p.param.answer == WindowResult::cancel ? "Cancelled" : "Confirmed");
                         });

TEST_F(Messages, ShowInfoUsesTheInsertOnceAndTheToneComesBeforeTheWindow) {
  std::size_t tones_when_shown = 0;
  UiAnswer a;
  a.kind = "info";
  // Runs while the first window is being shown and notes how many tones have sounded by then. The
  // second answer has no action, so the later signal does not change the count.
  a.action = [&] { tones_when_shown = tones.size(); };
  ui.answers.push_back(a);
  ui.answer("info");
  rs().msg_insert = "D";
  show_info(2, 0, false);
  show_info(2, 0, false);
  const auto w = ui.of_kind("info");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].text, "Laufwerk D prüfen");
  EXPECT_EQ(w[1].text, "Laufwerk  prüfen");
  // All five tones of the long signal precede the window; a signal after it would leave 0 here.
  EXPECT_EQ(tones_when_shown, 5u);
}

TEST_F(Messages, ShowErrorIsRedBoldWithoutCancelAndEmptiesItsInsert) {
  rs().error_insert = "PP.DAT";
  ui.answer("info");
  show_error(7, 0);
  const auto w = ui.of_kind("info");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].caption, "Fehler  (7)");
  EXPECT_EQ(w[0].text, "Fehler sieben: PP.DAT fehlt");
  // The third field marks the error style, which an information window does not have.
  EXPECT_EQ(w[0].detail, "-,-,error");
  EXPECT_TRUE(rs().error_insert.empty());
  EXPECT_EQ(rs().exit_key, 13);
  EXPECT_EQ(tones, long_tones);
}

TEST_F(Messages, ShowTextBoxTakesTheCallersCaptionAndTextCutAndSoundsTheShortSignal) {
  ui.answer("info");
  // Both strings are five characters over their limits: 45 is cut to 40 for the caption and 85 to
  // 80 for the text.
  show_text_box(std::string(45, 'T'), std::string(85, 'm'), 0);
  const auto w = ui.of_kind("info");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].caption, std::string(40, 'T'));
  EXPECT_EQ(w[0].text, std::string(80, 'm'));
  EXPECT_EQ(w[0].detail, "-,-");
  EXPECT_EQ(tones, short_tones);
}

TEST_F(Messages, NoToneWhenTonesAreOff) {
  // The switch is part of the master record and silences the signals of all three window kinds
  // tried below.
  set_tones_on(rs().master_rec, 0);
  ui.answer("info");
  ui.answer("info");
  ui.answer("question", WindowResult::yes);
  show_info(1, 0, false);
  show_text_box("t", "x", 0);
  ask_question(5, 0, true, false);
  EXPECT_TRUE(tones.empty());
  tone_if_enabled(440, 10, true);  // a forced tone sounds all the same
  EXPECT_EQ(tones, (Tones{{440, 10}}));
}

TEST_F(Messages, SignalToneOrderAndLengths) {
  signal_tone(true);
  EXPECT_EQ(tones, short_tones);
  // The recorder appends, so the list is emptied before the second signal is compared.
  tones.clear();
  signal_tone(false);
  EXPECT_EQ(tones, long_tones);
}

// The detail's third field is the default answer. A refusal and a cancel both leave
// question_answer at 0; only exit_key tells them apart, 0 for an answer and 27 for a cancel.
struct QuestionCase {
  bool default_answer;
  bool cancel_allowed;
  WindowResult answer;
  const char* detail;
  uint8_t question_answer;
  uint8_t exit_key;
};

class AskQuestion : public Messages, public testing::WithParamInterface<QuestionCase> {};

TEST_P(AskQuestion, LeavesTheAnswerInTheRunState) {
  const QuestionCase& c = GetParam();
  // Neither 0 nor 1, so an answer that was not written would be noticed.
  rs().question_answer = 7;
  ui.answer("question", c.answer);
  ask_question(5, 0, c.default_answer, c.cancel_allowed);
  const auto w = ui.of_kind("question");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].caption, "Frage  (5)");
  EXPECT_EQ(w[0].text, "Weitermachen?");
  EXPECT_EQ(w[0].detail, c.detail);
  EXPECT_EQ(rs().question_answer, c.question_answer);
  EXPECT_EQ(rs().exit_key, c.exit_key);
  EXPECT_EQ(tones, long_tones);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AskQuestion,
    testing::Values(QuestionCase{true, false, WindowResult::yes, "-,-,yes", 1, 0},
                    QuestionCase{false, false, WindowResult::no, "-,-,no", 0, 0},
                    QuestionCase{true, true, WindowResult::no, "cancel,-,yes", 0, 0},
                    QuestionCase{true, true, WindowResult::cancel, "cancel,-,yes", 0, 27},
                    QuestionCase{false, true, WindowResult::cancel, "cancel,-,no", 0, 27}),
    [](const testing::TestParamInfo<QuestionCase>& p) {
      // The answer is part of the name because two cases share the same default and cancel setting
      // and differ only in it.
      const char* answer = p.param.answer == WindowResult::yes  ? "Yes"
                           : p.param.answer == WindowResult::no ? "No"
                                                                : "Cancel";
      return std::string(p.param.default_answer ? "DefaultYes" : "DefaultNo") +
             (p.param.cancel_allowed ? "WithCancel" : "") + "Answer" + answer;
    });

TEST_F(Messages, TheQuestionWindowsButtonsComeFromTheCatalogue) {
  // Keeps a copy of the whole window, since the button captions are not among the caption, text
  // and detail that the recorded events are checked for.
  struct Capture : F1Ui {
    QuestionWindow seen;
    WindowResult show_question_window(const QuestionWindow& w) override {
      seen = w;
      // Calls the base class directly and so skips the F1 step; the answer must be queued on
      // capture, not on the fixture's ui.
      return ScriptedUi::show_question_window(w);
    }
  } capture;
  set_ui(&capture);
  capture.answer("question", WindowResult::yes);
  ask_question(5, 962, true, true);
  EXPECT_EQ(capture.seen.yes_caption, "&Ja");
  EXPECT_EQ(capture.seen.no_caption, "&Nein");
  EXPECT_EQ(capture.seen.cancel_caption, "&Abbrechen");
  EXPECT_EQ(capture.seen.help_caption, "&Hilfe");
  EXPECT_TRUE(capture.seen.help_enabled);
  // capture is a local object, so the fixture's ui has to be back in place before it goes out of
  // scope.
  set_ui(&ui);
}

TEST_F(Messages, AQuestionCutsAtTheResultSizeAfterTheQuestionMark) {
  // SetUp has already opened the standard texts, so the catalogue is closed before the file is
  // replaced and opened again to index the new one.
  close_catalogue();
  put_catalogue(drives, with_text(window_texts(), 'F', 5, std::string(90, 'q')));
  open_catalogue("\\WTELMORD\\TDB");
  ui.answer("question", WindowResult::no);
  ask_question(5, 0, false, false);
  // The question mark is added after the fetch: 90 characters from the catalogue become 91 in the
  // window, and none is lost.
  EXPECT_EQ(ui.of_kind("question")[0].text, std::string(90, 'q') + "?");
}

// Topic 0 offers no help button, yet the help action is still set. It falls back to topic 965 and
// writes that number to help_no, replacing the 0 passed in.
TEST_F(Messages, F1WithoutATopicOpensTheGeneralHelpWhichStaysSet) {
  ui.press_f1 = true;
  ui.answer("info");
  show_info(1, 0, false);
  const auto help = ui.of_kind("help");
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].caption, "Hilfe (965)");
  EXPECT_EQ(help[0].detail, "&Schließen");
  // Three of the ten lines exist; the others are empty lines.
  EXPECT_EQ(help[0].text, "Allgemeine Hilfe\nZeile zwei\n\n\n\n\n\n\n\nletzte Zeile\n");
  EXPECT_EQ(rs().help_no, 965);
  // The help window came first, over the information window (which is still "info" 1).
  EXPECT_EQ(ui.events[0].kind, "help");
}

TEST_F(Messages, F1InAQuestionWindowShowsItsTopic) {
  ui.press_f1 = true;
  ui.answer("question", WindowResult::no);
  ask_question(5, 942, false, false);
  const auto help = ui.of_kind("help");
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].caption, "Hilfe (942)");
  // Topic 942 has no lines in the catalogue. The window still opens with ten empty ones, and no
  // report appears because missing help lines are silent.
  EXPECT_EQ(help[0].text, std::string(10, '\n'));
}

TEST_F(Messages, MissingCaptionTextsAreReportedAndTheWindowStillShows) {
  close_catalogue();
  put_catalogue(drives, without_text(window_texts(), 'T', 9609));
  open_catalogue("\\WTELMORD\\TDB");
  catalogue_state().report_missing_texts = 1;
  // Answers are needed in this order, since the caption text is fetched, and its absence reported,
  // before the window itself is shown.
  ui.answer("info");  // the report
  ui.answer("info");  // the information window itself
  show_info(1, 0, false);
  const auto w = ui.of_kind("info");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].text, "TEXTDAT not ok.:T9609");
  // The missing text counts as empty, so only the two spaces and the number remain of the caption.
  EXPECT_EQ(w[1].caption, "  (1)");
  EXPECT_EQ(w[1].text, "Meldung eins");
}

}  // namespace
