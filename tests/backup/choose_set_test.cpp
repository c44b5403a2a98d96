// Search, ordering and choice of backup sets, and the opening of the chosen one.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/backup_state.h"
#include "backup/choose_set.h"
#include "backup/set_format.h"
#include "platform/fault.h"
#include "platform/filesys.h"
#include "runtime/run_state.h"
#include "runtime/viewer_state.h"
#include "tests/backup/backup_fixture.h"

namespace {

// Checks how backup sets are found, ordered by date and chosen, using files written to scratch
// drives and scripted answers in place of windows. put_set lays down a set with a chosen date; the
// answers for the expected windows are queued before choose_backup_set runs. The outcome is then
// read from the shared state: exit_key 27 stands for cancelled, otherwise backup_state holds the
// number, the name and the open data file. Order, limits and name rules are checked on
// find_backup_sets directly.
class ChooseSetTest : public BackupTest {
 protected:
  ChooseSetTest() { backup_state().medium_drive = 'C'; }
  // A successful choice leaves the data file open, so it is closed here before the next test.
  ~ChooseSetTest() override { platform::close(backup_state().set_data_file); }

  void set_mtime(char drive, const std::string& rel, long seconds) {
    // Access and modification time, in whole seconds.
    timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(drives.host(drive, rel).c_str(), times), 0);
  }

  // A set with an empty directory; `stamp` becomes the data file's modification time.
  void put_set(int number, long stamp, bool with_directory = true, char drive = 'C',
               uint8_t file_count = 0) {
    const std::string base = "WSICH-TELMORD/" + make_set_name(number);
    drives.write(drive, data_file_name(base), std::string(20480, '\0'));
    // Has to follow the write, which would set the time to now.
    set_mtime(drive, data_file_name(base), stamp);
    // Leaves a set whose data file exists but cannot be matched with a directory.
    if (!with_directory) return;
    std::string dir(2408, '\0');
    // The rest of the directory stays zero, so file_count is a claim of the header without entries
    // behind it.
    put_directory_header(reinterpret_cast<uint8_t*>(dir.data()), file_count, 0, 1);
    drives.write(drive, directory_file_name(base), dir);
  }
};

// The numbers run against the dates, 7 being the oldest and 5 the newest, so a sort by number
// would fail.
TEST_F(ChooseSetTest, ThreeSetsListedOldestFirstWithTheNewestPreselected) {
  put_set(5, 1'700'003'000);
  put_set(7, 1'700'001'000);
  put_set(6, 1'700'002'000);
  sui.answer("table_viewer", WindowResult::ok, 2);  // grid row 2: the middle set
  choose_backup_set();

  auto viewer = sui.of_kind("table_viewer");
  ASSERT_EQ(viewer.size(), 1u);
  const std::string& rows = viewer[0].text;
  // The leading blanks are part of the search, so that a digit inside a date or time is not taken
  // for the set number.
  auto p7 = rows.find("    7"), p6 = rows.find("    6"), p5 = rows.find("    5");
  ASSERT_NE(p7, std::string::npos);
  ASSERT_NE(p6, std::string::npos);
  ASSERT_NE(p5, std::string::npos);
  EXPECT_LT(p7, p6);
  EXPECT_LT(p6, p5);
  // The newest set is in the last of the three rows, and that row is preselected.
  EXPECT_NE(viewer[0].detail.find("current=3"), std::string::npos) << viewer[0].detail;
  EXPECT_NE(rows.find("    7    T9802 "), std::string::npos) << rows;

  EXPECT_NE(rs().exit_key, 27);
  EXPECT_EQ(backup_state().set_number, 6);
  EXPECT_EQ(backup_state().set_name.str(), "TMR00006");
  EXPECT_TRUE(backup_state().set_data_file.is_open());
  EXPECT_NE(backup_state().set_data_file.host.find("TMR00006.001"), std::string::npos);
  EXPECT_EQ(viewer_state().list_level, 0);
}

// A single set leaves nothing to choose, so the viewer is skipped; number 0 must count as a valid
// set, not as "none".
TEST_F(ChooseSetTest, DemonstrationSetAloneIsTakenWithoutTheViewer) {
  put_set(0, 1'600'000'000);
  choose_backup_set();
  EXPECT_TRUE(sui.of_kind("table_viewer").empty());
  EXPECT_NE(rs().exit_key, 27);
  EXPECT_EQ(backup_state().set_number, 0);
  EXPECT_EQ(backup_state().set_name.str(), "TMR00000");
  EXPECT_TRUE(backup_state().set_data_file.is_open());
}

TEST_F(ChooseSetTest, OtherNamesInTheFolderAreIgnored) {
  put_set(4, 1'600'000'000);
  drives.write('C', "WSICH-TELMORD/ABC00001.001", "x");
  drives.write('C', "WSICH-TELMORD/TMR1.001", "x");
  drives.write('C', "WSICH-TELMORD/TMRAB123.001", "x");
  // "-0001" fills the five places and would pass a plain number conversion, so each place has to
  // be a digit.
  drives.write('C', "WSICH-TELMORD/TMR-0001.001", "x");
  drives.write('C', "WSICH-TELMORD/TMR00009.W01", "x");  // a directory without its data file
  drives.write('C', "WSICH-TELMORD/tmr00008", "x");      // too short for an extension
  auto sets = find_backup_sets('C');
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].number, 4);
  choose_backup_set();
  EXPECT_TRUE(sui.of_kind("table_viewer").empty());
  EXPECT_EQ(backup_state().set_number, 4);
}

// In both cases the data file itself can be opened, so the choice must close it again when the
// directory turns out missing or damaged.
TEST_F(ChooseSetTest, UnopenableOrDamagedSetEndsAsCancelled) {
  struct Case {
    const char* what;
    bool with_directory;
    uint8_t file_count;
  } cases[] = {{"directory missing", false, 0}, {"51 files", true, 51}};
  for (const auto& c : cases) {
    put_set(3, 1'600'000'000, c.with_directory, 'C', c.file_count);
    choose_backup_set();
    EXPECT_EQ(rs().exit_key, 27) << c.what;
    EXPECT_FALSE(backup_state().set_data_file.is_open()) << c.what;
    EXPECT_EQ(viewer_state().list_level, 0);
    drives.write('C', "WSICH-TELMORD/TMR00003.W01", "");
  }
}

// Answering "no" repeats the search on the same drive. The set is created while the question is
// being answered, so the first search finds nothing and the second finds set 2.
TEST_F(ChooseSetTest, NoSetAndNoSearchesTheSameFolderAgainWithoutANewProbe) {
  drives.mkdir('C', "WSICH-TELMORD");
  sui.answer("info");
  sui.answer("question", WindowResult::no);
  // Attached to the answer queued last, the question, and run when that answer is given.
  sui.answers.back().action = [this] {
    put_set(2, 1'600'000'000);
    // A second medium check would now meet an unready drive and open a window of its own.
    platform::inject_fault_on("C:xxx", 21);
  };
  choose_backup_set();
  // Exactly one message: a second probe would have met the injected fault and added another.
  EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9910", "C")}));
  EXPECT_NE(rs().exit_key, 27);
  EXPECT_EQ(backup_state().set_number, 2);
}

TEST_F(ChooseSetTest, NoSetThenAnotherDrive) {
  drives.mkdir('C', "WSICH-TELMORD");
  put_set(1, 1'600'000'000, true, 'D');
  sui.answer("info");
  sui.answer("question", WindowResult::yes);
  // Second entry of C and D, so D; the entry window that follows has to propose it.
  sui.answer("drive_choice", WindowResult::ok, 2);  // C and D both hold the folder
  sui.answer("drive_entry", WindowResult::ok, 0, "D");
  choose_backup_set();
  EXPECT_EQ(sui.of_kind("drive_entry").at(0).detail, "D");
  EXPECT_EQ(backup_state().medium_drive, 'D');
  EXPECT_EQ(backup_state().set_number, 1);
  EXPECT_TRUE(backup_state().set_data_file.is_open());
}

TEST_F(ChooseSetTest, CancelAnywhereLeavesNoListOpen) {
  for (int at = 0; at < 3; ++at) {
    // Drops answers the previous round did not use, so that each round starts with its own.
    sui.answers.clear();
    if (at < 2) {
      drives.mkdir('C', "WSICH-TELMORD");
      sui.answer("info", at == 0 ? WindowResult::cancel : WindowResult::ok);
      if (at == 1) sui.answer("question", WindowResult::cancel);
    } else {
      // Two sets are needed, since a single one would be taken without the viewer. They come in
      // the last round because the first two need an empty folder.
      put_set(1, 1'600'000'000);
      put_set(2, 1'600'000'500);
      sui.answer("table_viewer", WindowResult::cancel);
    }
    choose_backup_set();
    EXPECT_EQ(rs().exit_key, 27) << at;
    EXPECT_EQ(viewer_state().list_level, 0) << at;
    EXPECT_FALSE(backup_state().set_data_file.is_open()) << at;
  }
}

// Files with the same time come in whatever order the file system lists them, so the expected
// order is read from the same kind of search instead of being written down.
TEST_F(ChooseSetTest, EqualTimesKeepTheOrderOfTheSearch) {
  for (int n : {31, 12, 47, 5, 20}) put_set(n, 1'650'000'000);
  put_set(99, 1'640'000'000);  // older: first whatever the search order
  std::vector<platform::DirEntry> found;
  ASSERT_EQ(platform::find_entries("C:\\WSICH-TELMORD\\*.001", platform::attr_any_file, found), 0);
  std::vector<uint16_t> expected = {99};
  for (const auto& e : found)
    if (e.name != "TMR00099.001") expected.push_back(static_cast<uint16_t>(std::stoi(e.name.substr(3, 5))));
  std::vector<uint16_t> listed;
  for (const auto& set : find_backup_sets('C')) listed.push_back(set.number);
  EXPECT_EQ(listed, expected);
}

TEST_F(ChooseSetTest, AtMostAThousandSetsAreListed) {
  // The newest by date are kept, whichever names they have; the log says how many were left out.
  struct Case {
    int count;
    bool highest_newest;  // else set 1 is the newest
  };
  for (const Case c : {Case{1, true}, Case{1000, true}, Case{1005, true}, Case{3000, true}, Case{3000, false}}) {
    SCOPED_TRACE(std::to_string(c.count) + (c.highest_newest ? ", highest newest" : ", lowest newest"));
    // The notes are counted for each case, so those of the case before must go.
    sui.events.clear();
    // Files left from a larger case would be found again and spoil the counts.
    std::filesystem::remove_all(drives.host('C', "WSICH-TELMORD"));
    drives.mkdir('C', "WSICH-TELMORD");
    for (int n = 1; n <= c.count; ++n) {
      const std::string name = "WSICH-TELMORD/" + make_set_name(n) + ".001";
      drives.write('C', name, "");
      // Dates rise with the number or fall with it. With 3000 sets and the lowest newest, set 1
      // gets 2999 seconds on top and set 3000 none.
      set_mtime('C', name, 1'600'000'000 + (c.highest_newest ? n : c.count - n));
    }
    const auto sets = find_backup_sets('C');
    const int kept = std::min(c.count, 1000);
    ASSERT_EQ(sets.size(), static_cast<std::size_t>(kept));
    const int newest = c.highest_newest ? c.count : 1;
    // For 3000 sets, 2001 to 3000 remain if the highest is newest, 1 to 1000 if the lowest is.
    const int oldest_kept = c.highest_newest ? c.count - kept + 1 : kept;
    EXPECT_EQ(sets.back().number, newest);
    EXPECT_EQ(sets.front().number, oldest_kept);
    const auto notes = sui.of_kind("note");
    // Exactly 1000 sets still fit, so no note may appear; 1005 sets give a note about 5 older
    // ones.
    if (c.count <= 1000) {
      EXPECT_TRUE(notes.empty());
    } else {
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_NE(notes[0].text.find(std::to_string(c.count - 1000) + " older sets"), std::string::npos)
          << notes[0].text;
    }
  }
}

TEST_F(ChooseSetTest, NumberBeyondTheSixteenBitFieldIsNotTakenForAnotherSet) {
  // 70000 does not fit the list's number: cut to 16 bits it would read 4464 and open that set.
  put_set(4464, 1'600'000'000, true, 'C', 0);
  // Newer than the other set and with a different file count, so a mix-up would show in the first
  // byte of the directory.
  put_set(70000, 1'700'000'000, true, 'C', 1);
  choose_backup_set();
  // The unusable name does not count as a set, so one is left and no choice is offered.
  EXPECT_TRUE(sui.of_kind("table_viewer").empty());
  EXPECT_NE(rs().exit_key, 27);
  EXPECT_EQ(backup_state().set_number, 4464);
  EXPECT_EQ(backup_state().set_directory[0], 0);  // the directory of TMR04464, not of TMR70000
  std::vector<uint16_t> listed;
  for (const auto& set : find_backup_sets('C')) listed.push_back(set.number);
  EXPECT_EQ(listed, std::vector<uint16_t>{4464});
}

TEST_F(ChooseSetTest, NameWithSInTheTenthPlaceIsReportedAndKept) {
  put_set(2, 1'600'000'000);
  // The tenth character of this name is the "S" after the dot. No .001 file exists for number 1,
  // yet the set is still listed after the report.
  drives.write('C', "WSICH-TELMORD/TMR00001.S01", "");
  set_mtime('C', "WSICH-TELMORD/TMR00001.S01", 1'500'000'000);
  sui.answer("info");  // the error report
  auto sets = find_backup_sets('C');
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("E9602"), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[0].find("201"), std::string::npos) << messages()[0];
  ASSERT_EQ(sets.size(), 2u);
  // Set 1 comes first because its file carries the older date.
  EXPECT_EQ(sets[0].number, 1);
  EXPECT_EQ(sets[1].number, 2);
}

}  // namespace
