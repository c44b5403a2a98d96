// The backup window, the drive entry window and the backup drive choice under Xvfb.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/progress.h"
#include "backup/windows/datensicher.h"
#include "backup/windows/datensicherlw.h"
#include "backup/windows/fltk_backup_ui.h"
#include "backup/windows/inputzeiglws.h"
#include "platform/system.h"
#include "runtime/bytes.h"
#include "runtime/run_state.h"
#include "runtime/windows/info.h"
#include "tests/support/scripted_ui.h"
#include "runtime/windows/fltk_ui.h"
#include "tests/support/test_drives.h"
#include "tests/support/window_steps.h"

namespace {

// Drives the real FLTK windows of backup and restore and checks what a person would see. UiScope
// resets the run state and installs both real user interfaces for one test, then removes them and
// resets again, so nothing carries over. The window calls block, so each test hands its probing in
// beforehand: as the job that run_backup_window runs while its window is up, or as WindowSteps or
// a timeout that FLTK fires inside the modal loop. The probes copy what they find into plain
// "Seen" structs or local variables, and most expectations are checked after the call has
// returned, when the window is gone.
struct UiScope {
  FltkUi fltk;
  FltkBackupUi backup;
  UiScope() {
    reset_run();
    set_ui(&fltk);
    set_backup_ui(&backup);
  }
  ~UiScope() {
    set_ui(nullptr);
    set_backup_ui(nullptr);
    reset_run();
  }
};

struct BackupWindowSeen {
  // Stays false if the job was never called or its first assertion returned early, so the tests
  // check it before they read the other fields.
  bool ran = false;
  bool shown = false;
  std::string caption;
  int x = 0, y = 0, w = 0, h = 0;
  bool label4_visible = false;
  std::string label1, label4;
  std::vector<int> bar;
  std::vector<std::string> lines;
  bool shown_after_close_request = false;
};

// Runs as the job of the backup window. Apart from reading labels and geometry it sends a close
// request and steps the progress, so the order matters: the looks come first.
void look_at_backup_window(BackupWindowSeen& seen) {
  Tdatensicherfrm* frm = Tdatensicherfrm::current;
  // A failed ASSERT leaves just this helper, not the test that called it; seen.ran tells the test
  // about it.
  ASSERT_NE(frm, nullptr);
  seen.ran = true;
  seen.shown = frm->shown();
  seen.caption = frm->label() ? frm->label() : "";
  seen.x = frm->x();
  seen.y = frm->y();
  seen.w = frm->w();
  seen.h = frm->h();
  seen.label4_visible = frm->Label4->visible();
  seen.label1 = frm->Label1->label() ? frm->Label1->label() : "";
  seen.label4 = frm->Label4->label() ? frm->Label4->label() : "";
  frm->do_callback();  // close box or Escape
  seen.shown_after_close_request = frm->shown();
  backup_state().progress_total = 2;
  // Each step counts one record and then divides by progress_total: 100/2 gives 50, 101/2 still
  // 50, 102/2 gives 51. Starting at 99 shows both a repeated and a changed percentage.
  backup_state().progress_count = 99;
  for (int i = 0; i < 3; ++i) {
    show_progress(false);
    seen.bar.push_back(static_cast<int>(frm->ProgressBar1->value()));
    seen.lines.push_back(frm->Label2->label() ? frm->Label2->label() : "");
  }
  // The next step would come to 1001/2 = 500 percent; the bar has to stop at 100.
  backup_state().progress_count = 1000;
  show_progress(false);
  seen.bar.push_back(static_cast<int>(frm->ProgressBar1->value()));
}

BackupWindow window_of(bool backing_up, bool label4) {
  BackupWindow w;
  // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
  // of "cksicherung" is one.
  w.caption = "Datenr\xFC" "cksicherung einlesen";  // Windows-1252 text
  w.backing_up = backing_up;
  w.label4_visible = label4;
  w.label1 = "Bitte warten";
  w.label4 = "Achtung: Sicherung auf dem Datenlaufwerk";
  return w;
}

TEST(BackupWindow, RestoreIsCentredWithoutWarningAndCannotBeClosed) {
  UiScope scope;
  backup_state().backup_mode = 0;
  BackupWindowSeen seen;
  // Measured around the whole call, so opening the window, the job and the closing all have to fit
  // into five seconds.
  const uint32_t start = platform::tick_count();
  backup_ui().run_backup_window(window_of(false, false), [&] { look_at_backup_window(seen); });
  ASSERT_TRUE(seen.ran);
  EXPECT_TRUE(seen.shown);
  EXPECT_LT(platform::tick_count() - start, 5000u);
  // The caption went in as Windows-1252 bytes and has to come out of the FLTK label as UTF-8.
  EXPECT_EQ(seen.caption, "Datenrücksicherung einlesen");
  EXPECT_EQ(seen.w, 549);
  EXPECT_EQ(seen.h, 231);
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh);
  // Centred within the work area, not the full screen, with the odd pixel dropped: a work area of
  // 1024 x 768 at 0,0 gives x = 475/2 = 237 and y = 537/2 = 268.
  EXPECT_EQ(seen.x, sx + (sw - 549) / 2);
  EXPECT_EQ(seen.y, sy + (sh - 231) / 2);
  EXPECT_FALSE(seen.label4_visible);
  EXPECT_EQ(seen.label1, "Bitte warten");
  EXPECT_TRUE(seen.shown_after_close_request);
  EXPECT_EQ(seen.bar, (std::vector<int>{50, 50, 51, 100}));
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"  50 % eingelesen", "  50 % eingelesen",
                                                  "  51 % eingelesen"}));
  // The static pointer must be cleared once the window is gone, since the look and the record run
  // both find the window through it.
  EXPECT_EQ(Tdatensicherfrm::current, nullptr);
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    EXPECT_EQ(dynamic_cast<Tdatensicherfrm*>(w), nullptr) << "the window stayed open";
}

TEST(BackupWindow, BackupSitsAtItsPlaceAndShowsTheWarning) {
  UiScope scope;
  backup_state().backup_mode = 1;
  BackupWindowSeen seen;
  backup_ui().run_backup_window(window_of(true, true), [&] { look_at_backup_window(seen); });
  ASSERT_TRUE(seen.ran);
  // With backing_up set the window has a fixed place instead of the centred one of the restore.
  EXPECT_EQ(seen.x, 210);
  EXPECT_EQ(seen.y, 164);
  EXPECT_TRUE(seen.label4_visible);
  EXPECT_EQ(seen.label4, "Achtung: Sicherung auf dem Datenlaufwerk");
  // The same 100/2 step as in the restore, but the line now says "gesichert" instead of
  // "eingelesen".
  EXPECT_EQ(seen.lines.at(0), "  50 % gesichert");
}

// FLTK timeout callback; the argument points to the int counter of the caller. It does not repeat
// itself, so one add_timeout adds at most one.
void count_call(void* calls) { ++*static_cast<int*>(calls); }

// What the window showed while the engine kept the thread busy.
struct PumpSeen {
  // Dispatches seen in four phases: the first step, 2999 steps at the same tick, one step 30 ms
  // later, and the step that reaches 100 %.
  int first = 0, clock_standing = 0, after_interval = 0, at_100 = 0;
  int bar_standing = 0;
  std::vector<unsigned char> bar_row;  // RGB of the bar's middle row, read back from the screen
  int bar_width = 0;
};

// Progress steps, the tick counter held at `tick`: whether they process events once more (a zero
// timer fires at the next dispatch).
int steps_dispatching(int steps, uint32_t tick, int& calls) {
  // The counter runs on over all phases, so the result is the difference, 0 or 1.
  const int before = calls;
  Fl::add_timeout(0.0, count_call, &calls);
  for (int i = 0; i < steps; ++i) {
    platform::set_tick_count(tick);
    show_progress(false);
  }
  const int dispatched = calls - before;
  // A timer that did not fire is taken back here; otherwise it would go off in the next phase and
  // be counted there.
  Fl::remove_timeout(count_call, &calls);
  return dispatched;
}

// Job of the backup window that plays the engine: it never returns to the event loop, so whatever
// is dispatched or painted has to come from inside show_progress.
void run_records(PumpSeen& seen) {
  Tdatensicherfrm* frm = Tdatensicherfrm::current;
  ASSERT_NE(frm, nullptr);
  backup_state().progress_total = 100;  // 100 records a percent
  backup_state().progress_count = 0;
  // Held, the counter reads exactly what a step set: running, it would move on from there with
  // the real clock, and a millisecond passing inside one step made the next step's reading
  // earlier than the last pump's, which counts as a long interval.
  platform::hold_tick_count(true);
  int calls = 0;
  seen.first = steps_dispatching(1, 1000, calls);
  // Together with the first step this makes 3000 records, so the bar stands at 3000/100 = 30
  // although no events were processed meanwhile.
  seen.clock_standing = steps_dispatching(2999, 1000, calls);
  seen.bar_standing = static_cast<int>(frm->ProgressBar1->value());
  // 30 ms after the last dispatch the interval has passed, so this single step has to process
  // events again.
  seen.after_interval = steps_dispatching(1, 1030, calls);
  // A millisecond a record up to 40 %: the screen must follow.
  while (backup_state().progress_count < 4000) {
    // show_progress advances progress_count, which is what ends the loop. From 3001 to 4000
    // records the held tick moves from 1030 to 2029.
    platform::set_tick_count(platform::tick_count() + 1);
    show_progress(false);
  }
  // The bar is read back from the screen: on a busy machine the window may be mapped and
  // exposed late, so wait for that and for what it asked to be drawn.
  ASSERT_TRUE(pump_until([&] { return frm->visible_r() && x_events_settled(); }));
  // Sends the pending drawing to the window before its pixels are read back.
  Fl::flush();
  // fl_read_image reads from the current window, so this one must be selected first.
  frm->make_current();
  seen.bar_width = frm->ProgressBar1->w();
  const int y = frm->ProgressBar1->y() + frm->ProgressBar1->h() / 2;
  // With a null buffer FLTK allocates the row itself, three bytes a pixel, and the caller has to
  // release it with delete[].
  unsigned char* row = fl_read_image(nullptr, frm->ProgressBar1->x(), y, seen.bar_width, 1);
  // If the read fails, bar_row stays empty and the size check in the test reports it.
  if (row != nullptr) seen.bar_row.assign(row, row + 3 * seen.bar_width);
  delete[] row;
  // The next step makes it 10000/100 = 100 percent.
  backup_state().progress_count = 9999;
  // The tick is the one of the last record, so the dispatch expected here comes from reaching 100
  // %, not from elapsed time.
  seen.at_100 = steps_dispatching(1, platform::tick_count(), calls);
  // Lets the counter run with the real clock again for whatever follows.
  platform::hold_tick_count(false);
}

TEST(BackupWindow, EventsAreDispatchedByTimeAndTheBarRepaintsWhileTheEngineRuns) {
  UiScope scope;
  backup_state().backup_mode = 0;
  PumpSeen seen;
  backup_ui().run_backup_window(window_of(false, false), [&] { run_records(seen); });
  EXPECT_EQ(seen.first, 1);
  EXPECT_EQ(seen.clock_standing, 0);  // 2999 records, the clock standing
  EXPECT_EQ(seen.bar_standing, 30);   // the bar is set all the same
  EXPECT_EQ(seen.after_interval, 1);
  EXPECT_EQ(seen.at_100, 1);
  // Has to stop the test on failure, because navy indexes into the row without a check of its own.
  ASSERT_EQ(seen.bar_row.size(), 3u * seen.bar_width);
  // Turns a fraction of the bar's width into a pixel and compares it with RGB 0,0,128. For a bar
  // 200 pixels wide, 0.35 is pixel 70 and starts at byte 210.
  auto navy = [&](double at) {
    const std::size_t i = 3 * static_cast<std::size_t>(at * seen.bar_width);
    return seen.bar_row[i] == 0 && seen.bar_row[i + 1] == 0 && seen.bar_row[i + 2] == 128;
  };
  EXPECT_TRUE(navy(0.1));
  EXPECT_TRUE(navy(0.35));
  // The fill ends at 40 %, so the samples at 0.35 and 0.45 lie on either side of the edge with
  // some room for rounding.
  EXPECT_FALSE(navy(0.45));
  EXPECT_FALSE(navy(0.9));
}

struct EntrySeen {
  std::vector<std::string> offered;  // what on_ok received
  std::string title;
  std::string edit_after_typing;
  bool open_after_refusal = false;
};

// Fills in FLTK's event fields by hand and calls the widget's handler directly, so the key does
// not travel through the X server. One single-byte character is sent; the rest of text is ignored.
void type_key(Fl_Widget* w, const char* text) {
  // The field must hold the focus before it gets the key, as it would when a person types.
  w->take_focus();
  Fl::e_keysym = static_cast<unsigned char>(text[0]);
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = 1;
  w->handle(FL_KEYBOARD);
}

TEST(DriveEntryWindow, TypedLetterTurnsUpperCaseAndRefusalKeepsTheWindow) {
  UiScope scope;
  EntrySeen seen;
  DriveEntryWindow w;
  w.label1 = "LW:";
  w.cancel_caption = "&Abbrechen";
  w.proposal = "";
  // The return value decides about the window: false refuses the text and keeps it open, true lets
  // it close. Here "1" is refused and "D" accepted.
  w.on_ok = [&](const std::string& text) {
    seen.offered.push_back(text);
    return text == "D";
  };
  WindowSteps steps({{modal_is<Tdatensicherlwfrm>(), [&] {
    EntrySeen* s = &seen;
    auto* frm = dynamic_cast<Tdatensicherlwfrm*>(Fl::modal());
    s->title = frm->label() ? frm->label() : "";
    // Set directly, without the key handling, so that on_ok receives exactly this text.
    frm->Edit1->value("1");
    frm->ok->do_callback();
    s->open_after_refusal = frm->shown();
    // Empties the field so that the typed letter stands alone: "D", not "1D".
    frm->Edit1->value("");
    type_key(frm->Edit1, "d");
    s->edit_after_typing = frm->Edit1->value();
    frm->ok->do_callback();
  }}});
  // Must come before show_drive_entry, which does not return until the window is closed.
  steps.start();
  backup_ui().show_drive_entry(w);
  EXPECT_EQ(seen.title, "Sicherungslaufwerk");
  EXPECT_TRUE(seen.open_after_refusal);
  EXPECT_EQ(seen.edit_after_typing, "D");
  EXPECT_EQ(seen.offered, (std::vector<std::string>{"1", "D"}));
}

// The restore's drive entry window is on screen before the backup folders have been looked for:
// the proposal comes while it answers the person, a letter typed meanwhile is kept, and OK
// pressed before waits for the proposal and then takes the field.
struct ProposalLater {
  const char* name;
  std::function<void(Tdatensicherlwfrm*)> before;  // while the proposal is still to come
  bool ok_after = false;                           // OK pressed once the proposal has come
  // Empty means unchecked: in those cases the window may close before the last step can read the
  // field.
  std::string field_after;                         // the field once the proposal has come
  std::vector<std::string> offered;                // what OK received
};

class DriveEntryProposalLater : public testing::TestWithParam<ProposalLater> {};

// Three steps in order: act while the proposal is missing, release it once the window has asked
// for it, then look at the field when it has changed. In the case "ok_waits_for_the_proposal" OK
// is pressed in the first step, the proposal "E" arrives after the second, and on_ok receives "E",
// not an empty text.
TEST_P(DriveEntryProposalLater, ComesWhileTheWindowIsUp) {
  const ProposalLater& c = GetParam();
  UiScope scope;
  // Holds the proposal back until the second step, so the first step is sure to meet a window
  // without it.
  bool ready = false;
  int asked_before_ready = 0;
  DriveEntryWindow w;
  w.label1 = "LW:";
  w.cancel_caption = "&Abbrechen";
  w.proposal = "";
  // nullopt means the search is still going on and the window has to ask again; a string is the
  // final proposal.
  w.proposal_later = [&](int) -> std::optional<std::string> {
    if (!ready) {
      ++asked_before_ready;
      return std::nullopt;
    }
    return "E";
  };
  std::vector<std::string> offered;
  w.on_ok = [&](const std::string& text) {
    offered.push_back(text);
    return true;
  };
  Tdatensicherlwfrm* form = nullptr;
  std::string field_before, field_after;
  // The later waits also end when the window is hidden, because OK or cancel may close it before
  // the proposal or a change of the field is seen.
  WindowSteps steps(
      {{modal_is<Tdatensicherlwfrm>(),
        [&] {
          form = dynamic_cast<Tdatensicherlwfrm*>(Fl::modal());
          field_before = form->Edit1->value();
          c.before(form);
        }},
       {[&] { return asked_before_ready > 0 || !form->shown(); }, [&] { ready = true; }},
       {[&] { return !form->shown() || std::string(form->Edit1->value()) != field_before; },
        [&] {
          // Closed already, so there is no field left to look at; the offered texts alone tell how
          // the case ended.
          if (!form->shown()) return;
          field_after = form->Edit1->value();
          if (c.ok_after) form->ok->do_callback();
        }}});
  steps.start();
  backup_ui().show_drive_entry(w);
  EXPECT_EQ(field_before, "");
  if (!c.field_after.empty()) EXPECT_EQ(field_after, c.field_after);
  EXPECT_EQ(offered, c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveEntryProposalLater,
    testing::Values(
        ProposalLater{"proposal_fills_the_field", [](Tdatensicherlwfrm*) {}, true, "E", {"E"}},
        ProposalLater{"ok_waits_for_the_proposal",
                      [](Tdatensicherlwfrm* f) { f->ok->do_callback(); },
                      false,
                      "",
                      {"E"}},
        ProposalLater{"typed_letter_kept",
                      [](Tdatensicherlwfrm* f) {
                        // The proposal "E" must not overwrite the letter: on_ok has to receive
                        // "D".
                        type_key(f->Edit1, "d");
                        f->ok->do_callback();
                      },
                      false,
                      "",
                      {"D"}},
        ProposalLater{"cancel_before_the_proposal",
                      [](Tdatensicherlwfrm* f) { f->abbrechen->do_callback(); },
                      false,
                      "",
                      {}}),
    [](const testing::TestParamInfo<ProposalLater>& i) { return std::string(i.param.name); });

// The drive entry window over the backup window, as the restore opens it: it is the modal
// window, its proposal is selected, and every way out works.
struct LeaveEntry {
  const char* name;
  std::function<void(Tdatensicherlwfrm*)> act;
  std::vector<std::string> offered;  // what OK received
};

class DriveEntryOverBackupWindow : public testing::TestWithParam<LeaveEntry> {};

TEST_P(DriveEntryOverBackupWindow, TakesAllInputAndItsFieldIsSelected) {
  const LeaveEntry& c = GetParam();
  UiScope scope;
  BackupWindow backup;
  backup.caption = "Beispieldaten werden eingespielt";
  DriveEntryWindow entry;
  entry.label1 = "LW:";
  entry.cancel_caption = "&Abbrechen";
  entry.proposal = "C";
  std::vector<std::string> offered;
  entry.on_ok = [&](const std::string& text) {
    offered.push_back(text);
    return true;
  };
  Tdatensicherlwfrm* form = nullptr;
  Fl_Window* modal = nullptr;
  bool focus_on_field = false;
  int selected_from = -1, selected_to = -1;
  bool closed = false;
  WindowSteps steps({{modal_is<Tdatensicherlwfrm>(), [&] {
                       form = dynamic_cast<Tdatensicherlwfrm*>(Fl::modal());
                       modal = Fl::modal();
                       focus_on_field = Fl::focus() == form->Edit1;
                       // Cursor and mark may stand at either end of a selection, so they are put
                       // in order. For the one-letter proposal "C" a full selection runs from 0 to
                       // 1.
                       selected_from = std::min(form->Edit1->position(), form->Edit1->mark());
                       selected_to = std::max(form->Edit1->position(), form->Edit1->mark());
                       c.act(form);
                       // Read straight after the action, so each way out has to hide the window at
                       // once.
                       closed = !form->shown();
                     }}});
  steps.start();
  // The entry window is opened from the job, so it comes up while the backup window is still open
  // beneath it.
  backup_ui().run_backup_window(backup, [&] { backup_ui().show_drive_entry(entry); });
  // Without a finished step the values below would still be their defaults and form would be null.
  ASSERT_TRUE(steps.finished());
  EXPECT_EQ(modal, form);  // compared as addresses only: the window is gone
  EXPECT_TRUE(focus_on_field);
  EXPECT_EQ(selected_from, 0);
  EXPECT_EQ(selected_to, 1);
  EXPECT_TRUE(closed);
  EXPECT_EQ(offered, c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DriveEntryOverBackupWindow,
    testing::Values(
        LeaveEntry{"Escape", [](Tdatensicherlwfrm* f) { key_press(FL_Escape, f); }, {}},
        LeaveEntry{"ClickOnAbbrechen", [](Tdatensicherlwfrm* f) { click(f->abbrechen); }, {}},
        LeaveEntry{"TabToAbbrechenAndEnter",
                   [](Tdatensicherlwfrm* f) {
                     // Two Tabs lead from the field to Abbrechen. Enter must then press that
                     // button, so nothing is offered, while Enter in the field, as in the next
                     // case, confirms.
                     key_press(FL_Tab, f);
                     key_press(FL_Tab, f);
                     key_press(FL_Enter, f);
                   },
                   {}},
        LeaveEntry{"LetterOverTheProposalAndEnter",
                   [](Tdatensicherlwfrm* f) {
                     // The proposal is selected, so the letter replaces it: "D" is offered, not
                     // "CD".
                     key_press('d', f, "d");
                     key_press(FL_Enter, f);
                   },
                   {"D"}},
        LeaveEntry{"ClickOnOk", [](Tdatensicherlwfrm* f) { click(f->ok); }, {"C"}}),
    [](const testing::TestParamInfo<LeaveEntry>& p) { return std::string(p.param.name); });

struct ChoiceSeen {
  int group_h = 0, w = 0;
  // Both start at the opposite of what is expected, so a step that never ran fails the test.
  bool button_active_before = true, button_active_after = false;
  bool open_after_close_request = false;
  std::vector<std::string> items;
};

// Builds the form without showing it, since the layout is settled in the constructor.
TEST(BackupDriveChoice, TenDrivesStayClearOfTheButton) {
  DriveChoiceWindow w;
  w.label1 = "WSICH-TELMORD auf verschiedenen Laufwerken gefunden";
  // Gives the drives C to L.
  for (int i = 0; i < 10; ++i) w.items.push_back(std::string(1, char('C' + i)) + "   ");
  Tinputzeiglwsfrm form(w);
  EXPECT_EQ(form.w(), 478);
  EXPECT_EQ(form.h(), 315);
  EXPECT_LT(form.RadioGroup1->y() + form.RadioGroup1->h(), form.button_ok->y());
  ASSERT_EQ(form.items.size(), 10u);
  for (const Fl_Widget* item : form.items) {
    // Ten rows have to share the group's limited height, but none may shrink below 12 pixels or
    // stick out at the bottom.
    EXPECT_GE(item->h(), 12);
    EXPECT_LE(item->y() + item->h(), form.RadioGroup1->y() + form.RadioGroup1->h());
  }
}

TEST(BackupDriveChoice, ButtonWaitsForAPickAndTheGroupFitsTheItems) {
  UiScope scope;
  ChoiceSeen seen;
  DriveChoiceWindow w;
  w.label1 = "WSICH-TELMORD auf verschiedenen Laufwerken gefunden";
  w.items = {"C   ", "F   "};
  WindowSteps steps({{modal_is<Tinputzeiglwsfrm>(), [&] {
    ChoiceSeen* s = &seen;
    auto* frm = dynamic_cast<Tinputzeiglwsfrm*>(Fl::modal());
    s->w = frm->w();
    s->group_h = frm->RadioGroup1->h();
    for (auto* item : frm->items) s->items.push_back(item->label());
    s->button_active_before = frm->button_ok->active();
    // A close request; this window has to stay open until a drive is picked and confirmed.
    frm->do_callback();
    s->open_after_close_request = frm->shown();
    frm->items[1]->setonly();
    // setonly changes the buttons without calling the callback, and it is the callback that
    // enables OK.
    frm->items[1]->do_callback();
    s->button_active_after = frm->button_ok->active();
    frm->button_ok->do_callback();
  }}});
  steps.start();
  const int picked = backup_ui().show_backup_drive_choice(w);
  // The result counts from 1, so items[1], drive F, gives 2.
  EXPECT_EQ(picked, 2);
  EXPECT_EQ(seen.w, 478);
  // 20 pixels for each item plus 32 fixed, here 72.
  EXPECT_EQ(seen.group_h, 20 * 2 + 32);
  EXPECT_EQ(seen.items, (std::vector<std::string>{"C   ", "F   "}));
  EXPECT_FALSE(seen.button_active_before);
  EXPECT_TRUE(seen.open_after_close_request);
  EXPECT_TRUE(seen.button_active_after);
}

// Confirms every information window that opens, as a user would.
void confirm_messages(void* count) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (auto* info = dynamic_cast<Tinfofrm*>(w); info && info->shown()) {
      ++*static_cast<int*>(count);
      info->button_okClick();  // hides it: the window list changes, so look no further
      break;
    }
  }
  // Looks again every 0.05 s, because a message can open at any time during the run;
  // remove_timeout with the same argument ends it.
  Fl::repeat_timeout(0.05, confirm_messages, count);
}

// Makes a genuine backup set with scripted answers first, spoils the data file, then restores it
// through the real windows and compares the bytes.
TEST(BackupWindow, RestoreRunsInsideTheRealWindowAndClosesIt) {
  TempDrives drives{"C"};
  std::string master(608 * 3, '\0');
  // Every fifth byte gets the low eight bits of its offset, the others stay zero: offset 5 holds
  // 5, offset 260 holds 4.
  for (std::size_t i = 0; i < master.size(); i += 5) master[i] = static_cast<char>(i);
  drives.write('C', "WTELMORD/TMR/STAMM.DAT", master);
  for (const char* name : {"TEICH.DAT", "HALLE.DAT", "BRUT.DAT", "FUTTER.DAT", "KALK.DAT", "PP.DAT"})
    drives.write('C', std::string("WTELMORD/TMR/") + name, "");
  {
    // Lives just for the backup; the block ends before UiScope installs the real windows.
    ScopedScriptedUi scripted;
    scripted.ui.answer("info");
    rs().data_drive = "C:";
    run_backup_window(0, true, false, 'C');
    ASSERT_EQ(rs().run_ok, 1);
  }
  // Makes sure the content compared at the end can come only from the set.
  drives.write('C', "WTELMORD/TMR/STAMM.DAT", "spoilt");
  UiScope scope;
  // Set once more because UiScope has just reset the run state; setting it before would be lost.
  rs().data_drive = "C:";
  rs().restore_unattended = 1;
  int confirmed = 0;
  // Registered before the blocking call, so that the timer runs inside the message's own event
  // loop.
  Fl::add_timeout(0.05, confirm_messages, &confirmed);
  run_backup_window(2300, false, false, 'C');
  Fl::remove_timeout(confirm_messages, &confirmed);
  EXPECT_EQ(rs().run_ok, 1);
  EXPECT_EQ(confirmed, 1);  // the closing message
  // Compared inside EXPECT_TRUE, so a failure does not print the binary contents.
  EXPECT_TRUE(drives.read('C', "WTELMORD/TMR/STAMM.DAT") == master);
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    EXPECT_FALSE(w->shown()) << "a window stayed open";
}

}  // namespace
