// The list routines: row texts, nesting over the row files bbb1 .. bbb100 and list_show with
// the scripted user interface standing in for the viewer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backup/list.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/io_check.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/viewer_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"
#include "viewer/list_layout.h"

namespace {

// A position of 0 means no separator, so rows of such a list start out entirely blank.
const SeparatorPositions no_separators{};

// Text and key of one row; the tests recognise a row that was handed back by its key.
struct Row {
  std::string text;
  int32_t key = 0;
};

// Lists over real row files on a temporary drive C, with scripted answers in place of windows.
// `drives` is declared first and so destroyed last, after the scripted interface.
class ListTest : public testing::Test {
 protected:
  TempDrives drives{"C"};
  ScopedScriptedUi scripted;
  ScriptedUi& ui = scripted.ui;

  void SetUp() override {
    // list_open creates its row files in this folder on the data drive, so it must exist before a
    // test opens a list.
    drives.mkdir('C', "WTELMORD");
    rs().data_drive = "C:";
  }

  // Writes the shared row buffer at the file's current position, which then moves on by one
  // record. check_io follows at once, as it judges the result of the last file operation.
  void write_row() {
    platform::write_record(viewer_state().list_file, viewer_state().list_row.data());
    check_io(1);
  }

  // The order matters: list_new_row counts the row and blanks the shared buffer, text and key are
  // then filled in, and the record is written before the next row reuses the buffer.
  void add_rows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      list_new_row();
      list_put(1, r.text);
      set_row_key(viewer_state().list_row, r.key);
      write_row();
    }
  }

  // Row record k of a row file on drive C, as bytes.
  std::string record_on_disk(const std::string& rel, int k) {
    // Records count from 0 here, so k = 1 starts at byte list_row_size. A k beyond the end of the
    // file makes substr throw.
    return drives.read('C', rel).substr(k * list_row_size, list_row_size);
  }
};

TEST_F(ListTest, PutAtPositionTenOfABlankRow) {
  list_open(50, no_separators, "Titel");
  list_new_row();
  list_put(10, "AB");
  // Positions count from 1: nine blanks, the two letters at 10 and 11, and 153 blanks fill the row
  // up to its 164 characters.
  EXPECT_EQ(row_text(viewer_state().list_row), std::string(9, ' ') + "AB" + std::string(153, ' '));
}

TEST_F(ListTest, PutOverwritesAndNeverGrowsPastTheRow) {
  list_open(50, no_separators, "Titel");
  list_new_row();
  list_put(1, "ABCDEF");
  list_put(2, "xy");
  EXPECT_EQ(row_text(viewer_state().list_row).substr(0, 7), "AxyDEF ");
  // Positions 160 to 164 have room for five of the nine characters; the rest is dropped.
  list_put(160, "123456789");
  const std::string text = row_text(viewer_state().list_row);
  EXPECT_EQ(text.size(), 164u);
  EXPECT_EQ(text.substr(159), "12345");
  // The tab is expanded on the way in: "b" lands at position 9, seven blanks after the "a".
  list_put(1, "a\tb");
  EXPECT_EQ(row_text(viewer_state().list_row).substr(0, 10), "a       b ");
}

// The text after a tab goes on at position 9, 17 and so on. In "1234567" plus tab, the tab stands
// at 8 and becomes one blank; after eight characters it stands at 9 and becomes eight blanks, so
// the X moves to 17.
TEST(ExpandTabs, BlanksUpToTheNextEighthPositionPlusOne) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"a\tb", "a" + std::string(7, ' ') + "b"},
      {"1234567\tX", "1234567 X"},
      {"\tX", std::string(8, ' ') + "X"},
      {"12345678\tX", "12345678" + std::string(8, ' ') + "X"},
      {"a\tb\tc", "a" + std::string(7, ' ') + "b" + std::string(7, ' ') + "c"},
      {"no tabs", "no tabs"},
  };
  for (const Case& c : cases) {
    std::string t = c.in;
    expand_tabs(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
  // The tab would reach position 169, but the text ends at 164: four blanks fit and "yz" is lost.
  std::string full = std::string(160, 'x') + "\tyz";
  expand_tabs(full);
  EXPECT_EQ(full, std::string(160, 'x') + std::string(4, ' '));
}

TEST_F(ListTest, OpenDescribesTheColumnsAndCreatesTheRowFile) {
  SeparatorPositions positions{};
  positions[0] = 6;
  positions[1] = 20;
  list_open(30, positions, "Nr.  Name          Ort und noch mehr Text");
  EXPECT_EQ(viewer_state().list_level, 1);
  ListDescription& d = current_list();
  EXPECT_EQ(row_file_name(d), "C:\\WTELMORD\\bbb1");
  EXPECT_TRUE(drives.exists('C', "WTELMORD/bbb1"));
  // Two separators make three columns, and a separator's own position belongs to none. The widths
  // are 6 - 1 = 5, 20 - 6 - 1 = 13 and, for the rest of the 30 characters, 30 - 20 = 10.
  EXPECT_EQ(column_count(d), 3);
  EXPECT_EQ(column_width(d, 1), 5);
  EXPECT_EQ(column_width(d, 2), 13);
  EXPECT_EQ(column_width(d, 3), 10);
  EXPECT_EQ(separator_pos(d, 3), 0);  // the stored positions keep their zeros
  EXPECT_EQ(header_line(d), "Nr.  Name          Ort und noc");  // cut to the width
  EXPECT_EQ(row_count(d), 0);
  EXPECT_EQ(current_row(d), 1);

  list_new_row();
  EXPECT_EQ(row_count(d), 1);
  const std::string text = row_text(viewer_state().list_row);
  // Position 6 is index 5 in the string. A new row already carries the separator characters, so
  // list_put has to leave them alone by writing between them.
  EXPECT_EQ(text[5], '\xB3');
  EXPECT_EQ(text[19], '\xB3');
  EXPECT_EQ(text.find_first_not_of(" \xB3"), std::string::npos);
  EXPECT_EQ(font_code(viewer_state().list_row), "1");
  EXPECT_EQ(back_code(viewer_state().list_row), "4");
  EXPECT_EQ(row_key(viewer_state().list_row), 0);
}

// The separators stand at 3, 6, ... 66. Unlike the three columns from two separators above, a full
// table gives no extra column for the text after the last one. Each width is the gap of 3 less the
// separator itself.
TEST_F(ListTest, TwentyTwoSeparatorsMakeTwentyTwoColumns) {
  SeparatorPositions positions{};
  for (int j = 0; j < 22; ++j) positions[j] = static_cast<uint8_t>(3 * (j + 1));
  list_open(70, positions, "");
  EXPECT_EQ(column_count(current_list()), 22);
  EXPECT_EQ(column_width(current_list(), 1), 2);
  EXPECT_EQ(column_width(current_list(), 22), 2);
}

// Each level has its own row file, numbered by the level. Closing the inner list must bring back
// the description and the file of the outer one, while bbb2 stays on disk with its single row.
TEST_F(ListTest, NestedListsUseTheirOwnFilesAndReturnToTheEnclosingOne) {
  list_open(50, no_separators, "aussen");
  add_rows({{"eins", 1}});
  list_open(50, no_separators, "innen");
  EXPECT_EQ(viewer_state().list_level, 2);
  EXPECT_EQ(row_file_name(current_list()), "C:\\WTELMORD\\bbb2");
  add_rows({{"innen", 9}});
  list_close();

  // Back on the outer list: its row survives and more rows can follow it.
  EXPECT_EQ(viewer_state().list_level, 1);
  EXPECT_EQ(row_file_name(current_list()), "C:\\WTELMORD\\bbb1");
  // Closing the inner list reopens bbb1, so the test moves behind the first row itself before it
  // writes; otherwise the new row could land on the old one.
  platform::seek(viewer_state().list_file, 1);
  add_rows({{"zwei", 2}});
  list_close();
  EXPECT_EQ(viewer_state().list_level, 0);

  ListRow r{};
  std::string bytes = record_on_disk("WTELMORD/bbb1", 0);
  std::copy(bytes.begin(), bytes.end(), r.begin());
  EXPECT_EQ(row_key(r), 1);
  bytes = record_on_disk("WTELMORD/bbb1", 1);
  std::copy(bytes.begin(), bytes.end(), r.begin());
  EXPECT_EQ(row_key(r), 2);
  EXPECT_EQ(row_text(r).substr(0, 4), "zwei");
  EXPECT_EQ(drives.read('C', "WTELMORD/bbb2").size(), static_cast<std::size_t>(list_row_size));

  // The level must stay at 0 and not go negative.
  list_close();  // nothing open: no effect
  EXPECT_EQ(viewer_state().list_level, 0);
}

// The inner list is closed while the run's file mode is read-only. The outer row file must still
// be reopened for writing, and the mode must be read-only again afterwards.
TEST_F(ListTest, EnclosingListReopensForWritingInAReadOnlyRun) {
  list_open(50, no_separators, "aussen");
  list_open(50, no_separators, "innen");
  platform::set_file_mode(platform::FileMode::read_only);
  list_close();
  EXPECT_EQ(platform::file_mode(), platform::FileMode::read_only);
  add_rows({{"eins", 1}});  // a write failure would stop the program
  EXPECT_EQ(drives.read('C', "WTELMORD/bbb1").size(), static_cast<std::size_t>(list_row_size));
}

// The level stops at 100. One more list_open shows message 9101 and then takes over level 100: its
// title replaces the old one, and bbb100 holds just the row written after it.
TEST_F(ListTest, TheHundredAndFirstListIsReportedAndTakesTheLastPlace) {
  for (int i = 0; i < 100; ++i) list_open(50, no_separators, "x");
  EXPECT_EQ(viewer_state().list_level, 100);
  EXPECT_EQ(row_file_name(current_list()), "C:\\WTELMORD\\bbb100");
  // Queued before the call that shows the box, since list_open does not return until the box is
  // answered.
  ui.answer("info");
  list_open(50, no_separators, "zu tief");
  EXPECT_TRUE(ui.saw("info", "9101"));
  EXPECT_EQ(viewer_state().list_level, 100);
  EXPECT_EQ(header_line(current_list()), "zu tief");
  add_rows({{"geht", 5}});
  EXPECT_EQ(drives.read('C', "WTELMORD/bbb100").size(), static_cast<std::size_t>(list_row_size));
}

TEST_F(ListTest, ShowOnAnEmptyListSaysSoAndOpensNoViewer) {
  list_open(50, no_separators, "leer");
  // A leftover choice from an earlier list; list_show has to clear it even when no viewer opens.
  viewer_state().row_chosen = 1;
  list_show(0, true, false, false, false);
  ASSERT_EQ(ui.of_kind("message_box").size(), 1u);
  EXPECT_EQ(ui.of_kind("message_box")[0].text, "Keine Information vorhanden");
  EXPECT_TRUE(ui.of_kind("table_viewer").empty());
  EXPECT_EQ(viewer_state().row_chosen, 0);
}

// The viewer opens on row 3 and the scripted double click names row 2, so key 7 and current row 2
// come from the answer. The handed back row is in the shared buffer list_row.
TEST_F(ListTest, ChoosingARowHandsItBack) {
  rs().dialog_title = cp1252("Datenrücksicherung");
  list_open(50, no_separators, "~Sicherungen");
  add_rows({{"    1     Satz: 01.02.2025", 1}, {"    7     Satz: 03.04.2025", 7}, {"~12~", 12}});
  set_current_row(current_list(), 3);
  ui.answer("table_viewer", WindowResult::ok, 2);  // double click on the second row
  list_show(0, true, false, false, false);

  const auto shown = ui.of_kind("table_viewer");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Datenrücksicherung");
  EXPECT_EQ(shown[0].detail, "pick,-,help,current=3");
  // The row texts are 26 characters long and are shown at the list's full width of 50. A tilde at
  // the very start of a title or row is shown as a blank; one further on stays, so "~12~" becomes
  // " 12~".
  const std::string blank_tail(50 - 26, ' ');
  EXPECT_EQ(shown[0].text, " Sicherungen\n" "    1     Satz: 01.02.2025" + blank_tail + "\n" +
                               "    7     Satz: 03.04.2025" + blank_tail + "\n" + " 12~" +
                               std::string(46, ' ') + "\n");
  EXPECT_EQ(viewer_state().row_chosen, 1);
  EXPECT_EQ(rs().exit_key, 13);
  EXPECT_EQ(row_key(viewer_state().list_row), 7);
  EXPECT_EQ(current_row(current_list()), 2);
  // The first argument of list_show was 0, which selects help number 962; a number other than 0 is
  // taken over, as with 300 further down.
  EXPECT_EQ(rs().help_no, 962);
}

// Cancelling and closing have the same outcome, and the current row stays at 1, so the list can be
// shown again in the next round.
TEST_F(ListTest, ClosingTheViewerChoosesNothing) {
  list_open(50, no_separators, "x");
  add_rows({{"a", 1}, {"b", 2}});
  for (WindowResult how : {WindowResult::cancel, WindowResult::closed}) {
    ui.answer("table_viewer", how);
    list_show(0, true, false, false, false);
    EXPECT_EQ(viewer_state().row_chosen, 0);
    EXPECT_EQ(rs().exit_key, 27);
    EXPECT_EQ(current_row(current_list()), 1);
  }
}

TEST_F(ListTest, EnterOutsideChoiceModeChoosesNothing) {
  list_open(50, no_separators, "x");
  add_rows({{"a", 1}, {"b", 2}});
  // Neither of the first two answers ends the viewer outside choice mode, so a third one is needed
  // to close it.
  ui.answer("table_viewer", WindowResult::yes, 2);  // Enter: ignored, the window stays
  ui.answer("table_viewer", WindowResult::ok, 1);   // double click: ignored as well
  ui.answer("table_viewer", WindowResult::cancel);
  list_show(300, false, true, true, false);
  EXPECT_EQ(viewer_state().row_chosen, 0);
  EXPECT_EQ(rs().exit_key, 27);
  EXPECT_EQ(rs().help_no, 300);
  EXPECT_EQ(ui.of_kind("table_viewer")[0].detail, "-,print,help,current=1");
}

// At namespace scope because the row action takes no arguments through which it could reach a
// test's local variable.
int row_actions = 0;
void count_row_action() { ++row_actions; }

// With a row action set, the double click on row 2 runs it and chooses nothing. The Enter on row 1
// that follows still chooses, which is why key 1 comes back.
TEST_F(ListTest, RowActionKeepsTheViewerOpen) {
  list_open(50, no_separators, "x");
  add_rows({{"a", 1}, {"b", 2}});
  viewer_state().row_action_proc = count_row_action;
  viewer_state().row_action_on = 1;
  row_actions = 0;
  ui.answer("table_viewer", WindowResult::ok, 2);   // double click runs the action
  ui.answer("table_viewer", WindowResult::yes, 1);  // Enter still chooses
  list_show(0, true, false, false, false);
  EXPECT_EQ(row_actions, 1);
  EXPECT_EQ(viewer_state().row_chosen, 1);
  EXPECT_EQ(row_key(viewer_state().list_row), 1);
}

TEST_F(ListTest, AMissingRowStopsTheProgramAtItsStep) {
  list_open(50, no_separators, "x");
  add_rows({{"a", 1}});
  // The row count and the file now disagree, so reading the second row fails before the viewer
  // opens.
  set_row_count(current_list(), 2);  // one row more than the file holds
  ui.answer("info");
  try {
    list_show(0, true, false, false, false);
    FAIL() << "the viewer opened over a short row file";
  } catch (const ProgramExit&) {
  }
  ASSERT_EQ(ui.of_kind("info").size(), 1u);
  // The number before the colon is the step, which differs by the place of the read: 104 here,
  // others in the table of failed reads below.
  EXPECT_NE(ui.of_kind("info")[0].text.find(" 104:100"), std::string::npos);
  EXPECT_TRUE(ui.of_kind("table_viewer").empty());
}


// Hands the viewer's description to the test instead of showing it.
struct CapturingUi : ScriptedUi {
  // Must be set before list_show, as calling an empty std::function throws. It runs while
  // list_show is still active and its return counts as the viewer closing.
  std::function<void(const TableViewerWindow&)> on_show;
  void show_table_viewer(const TableViewerWindow& w) override { on_show(w); }
};

class ViewerReadTest : public ListTest {
 protected:
  CapturingUi capture;
  void SetUp() override {
    // The base part comes first: list_open needs the folder and the data drive it sets up.
    ListTest::SetUp();
    capture.install();
    list_open(50, no_separators, "x");
    add_rows({{"a", 1}, {"b", 2}});
  }
  // `capture` is destroyed before the base fixture's members, so the scripted interface takes over
  // again while both still exist.
  void TearDown() override { ui.install(); }
  // Leaves only the first row in the row file.
  void cut_to_one_row() {
    // Record 1 is the second row, and truncating there drops it and whatever follows.
    platform::seek(viewer_state().list_file, 1);
    platform::truncate(viewer_state().list_file);
  }
  // The text of the latest information box, or an empty string when none was shown.
  std::string fatal_text() {
    auto infos = capture.of_kind("info");
    return infos.empty() ? std::string() : infos.back().text;
  }
};

TEST_F(ViewerReadTest, EveryDrawingReadsTheRowAgain) {
  capture.on_show = [this](const TableViewerWindow& w) {
    EXPECT_EQ(w.look(2, 0, false).text_rgb, 0x000000);
    // Change the second row on disk while the viewer is open.
    list_new_row();
    set_font_code(viewer_state().list_row, "9");
    // Grid row 2 is record 1 of the file, as the grid has a header row and records count from 0.
    // The position has to be set because the drawing before has moved it.
    platform::seek(viewer_state().list_file, 1);
    write_row();
    // Font code 9 is drawn in 0x008000. The old black here would mean that the viewer kept the row
    // from its first reading; row 1 must stay black.
    EXPECT_EQ(w.look(2, 0, false).text_rgb, 0x008000);
    EXPECT_EQ(w.look(1, 0, false).text_rgb, 0x000000);
  };
  list_show(0, true, false, false, false);
}

// Cuts the file while the viewer is open, then uses the lost row in three ways. Each must stop the
// program with its own step number, so that the message tells where the read failed.
TEST_F(ViewerReadTest, AFailedReadStopsWithTheStepOfItsPlace) {
  struct Case {
    const char* place;
    std::function<void(const TableViewerWindow&)> act;
    const char* step;
  };
  const Case cases[] = {
      {"drawing", [](const TableViewerWindow& w) { w.look(2, 0, false); }, " 102:100"},
      {"double click", [](const TableViewerWindow& w) { w.on_choose(2, false); }, " 106:100"},
      {"Enter", [](const TableViewerWindow& w) { w.on_choose(2, true); }, " 108:100"},
  };
  for (const Case& c : cases) {
    // Drops the boxes of the previous case, so that fatal_text can't find an old one.
    capture.events.clear();
    capture.answer("info");
    bool stopped = false;
    capture.on_show = [&](const TableViewerWindow& w) {
      cut_to_one_row();
      // Caught inside the viewer callback, so list_show returns normally and the loop can go on
      // with the same list.
      try {
        c.act(w);
      } catch (const ProgramExit&) {
        stopped = true;
      }
    };
    list_show(0, true, false, false, false);
    EXPECT_TRUE(stopped) << c.place;
    EXPECT_NE(fatal_text().find(c.step), std::string::npos) << c.place << ": " << fatal_text();
    // Put the second row back for the next case.
    platform::seek(viewer_state().list_file, 1);
    add_rows({{"b", 2}});
    // add_rows has counted the restored row as a third one; the file holds two.
    set_row_count(current_list(), 2);
  }
}

}  // namespace
