// The backup medium check and the drive entry window, driven through injected result codes.
#include <gtest/gtest.h>

#include "backup/backup_state.h"
#include "backup/medium.h"
#include "platform/fault.h"
#include "runtime/run_state.h"
#include "tests/backup/backup_fixture.h"

namespace {

// Queues window answers and injects result codes on the probe file xxx, then runs probe_medium or
// show_medium_drive_window and checks the outcome in the shared state. The outcome shows in the
// messages, in exit_key, which becomes 27 on a cancel, and in the drive letter left in
// medium_drive. Answers have to be queued before the call, because the windows take them while it
// runs. An injected fault stays in force until reset_faults, so a repeated probe of the same drive
// fails again.
class MediumTest : public BackupTest {};

TEST_F(MediumTest, ReadModeAcceptsWhatWriteModeRefuses) {
  struct Case {
    int code;
    bool read_only;
    const char* prompt;  // nullptr: ready without a window
  } cases[] = {
      {0, true, nullptr},   {0, false, nullptr},        {19, true, nullptr},
      {19, false, "I9404"}, {162, true, nullptr},       {162, false, "I9405"},
      {5, true, nullptr},   {5, false, nullptr},  // other codes: the folder listing decides
  };
  for (const auto& c : cases) {
    sui.events.clear();
    platform::reset_faults();
    // Code 0 injects nothing, so the probe meets the drive as it is. A write-protect code counts
    // only for writing: 19 with read_only false must bring I9404, 19 with read_only true no
    // window.
    if (c.code != 0) platform::inject_fault_on("C:xxx", c.code);
    backup_state().medium_drive = 'C';
    if (c.prompt) sui.answer("info", WindowResult::cancel);
    probe_medium(c.read_only);
    if (c.prompt) {
      ASSERT_EQ(messages().size(), 1u) << c.code << " " << c.read_only;
      EXPECT_EQ(messages()[0], msg(c.prompt));
      EXPECT_EQ(rs().exit_key, 27);
    } else {
      EXPECT_TRUE(messages().empty()) << c.code << " " << c.read_only;
      // The loop does not reset exit_key. The case 19/false leaves 27 behind, so the ready case
      // 162/true after it passes only if probe_medium clears the old cancel.
      EXPECT_NE(rs().exit_key, 27);
    }
  }
  EXPECT_FALSE(drives.exists('C', "xxx"));
}

TEST_F(MediumTest, WriteProtectedWithoutCancelRepeatsUntilTheProtectionIsGone) {
  platform::inject_fault_on("C:xxx", 19);
  backup_state().medium_drive = 'C';
  backup_state().no_cancel = 1;
  sui.answer("info");
  sui.answer("info");
  // The second answer lifts the fault, so the probe after it succeeds. Two windows are therefore
  // expected: one for each failed probe.
  sui.answers.back().action = [] { platform::reset_faults(); };
  probe_medium(false);
  auto shown = sui.of_kind("info");
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& e : shown) {
    EXPECT_EQ(e.text, msg("I9404"));
    EXPECT_EQ(e.detail.substr(0, 1), "-");  // no cancel button
  }
  EXPECT_NE(rs().exit_key, 27);
  EXPECT_FALSE(drives.exists('C', "xxx"));
}

TEST_F(MediumTest, WriteProtectedWithCancelAllowedGivesUp) {
  platform::inject_fault_on("C:xxx", 19);
  backup_state().medium_drive = 'C';
  sui.answer("info", WindowResult::cancel);
  probe_medium(false);
  EXPECT_EQ(rs().exit_key, 27);
  EXPECT_EQ(sui.of_kind("info").at(0).detail.substr(0, 6), "cancel");
}

TEST_F(MediumTest, MissingMediumAsksAgainThenTakesAnotherDrive) {
  drives.mkdir('D', "WSICH-TELMORD");
  backup_state().medium_drive = 'A';  // no such drive: path not found
  sui.answer("info");
  sui.answer("question", WindowResult::no);   // try the same drive again
  sui.answer("info");
  sui.answer("question", WindowResult::yes);  // another drive
  sui.answer("drive_entry", WindowResult::ok, 0, "D");
  // Each failed probe of A shows I9403 and then the question. No probes A again, yes opens the
  // drive entry, and D then passes without a third message.
  probe_medium(true);
  EXPECT_EQ((std::vector<std::string>{msg("I9403", "A"), msg("I9403", "A")}), messages());
  EXPECT_EQ(sui.of_kind("question").size(), 2u);
  ASSERT_EQ(sui.of_kind("drive_entry").size(), 1u);
  EXPECT_EQ(sui.of_kind("drive_entry")[0].detail, "D");  // the one drive with a backup folder
  EXPECT_EQ(backup_state().medium_drive, 'D');
  EXPECT_NE(rs().exit_key, 27);
}

TEST_F(MediumTest, UnreadyDriveCancelledAtEachPrompt) {
  for (int cancel_at = 0; cancel_at < 3; ++cancel_at) {
    sui.events.clear();
    platform::inject_fault_on("D:xxx", 21);
    backup_state().medium_drive = 'D';
    sui.answer("info", cancel_at == 0 ? WindowResult::cancel : WindowResult::ok);
    // Each round goes one prompt deeper: 0 cancels the message, 1 the question, 2 answers yes and
    // cancels the drive entry that follows.
    if (cancel_at >= 1) sui.answer("question", cancel_at == 1 ? WindowResult::cancel : WindowResult::yes);
    if (cancel_at == 2) sui.answer("drive_entry", WindowResult::cancel);
    probe_medium(false);
    EXPECT_EQ(rs().exit_key, 27) << cancel_at;
    EXPECT_EQ(messages().at(0), msg("I9403", "D"));
    // An empty queue proves that every scripted window up to the cancelled one was really opened.
    EXPECT_TRUE(sui.answers.empty());
  }
}

TEST_F(MediumTest, DriveEntryRefusesEmptyAndDigitAndTakesALowerCaseLetter) {
  backup_state().backup_mode = 1;
  // X is neither the start drive nor an entry, so the D checked below can only come from the
  // accepted letter d.
  backup_state().medium_drive = 'X';
  sui.answer("drive_entry", WindowResult::ok, 0, "");
  sui.answer("info");
  sui.answer("drive_entry", WindowResult::ok, 0, "1");
  sui.answer("info");
  sui.answer("drive_entry", WindowResult::ok, 0, "d");
  show_medium_drive_window();
  EXPECT_EQ(messages(), (std::vector<std::string>{msg("E9406"), msg("E9406")}));
  EXPECT_EQ(sui.of_kind("drive_entry").at(0).detail, "");  // no scan when backing up
  EXPECT_EQ(backup_state().medium_drive, 'D');
  EXPECT_EQ(rs().exit_key, 0);
}

TEST_F(MediumTest, CancelAfterARefusedEntryStillCancels) {
  backup_state().backup_mode = 1;
  sui.answer("drive_entry", WindowResult::ok, 0, "");
  sui.answer("info");
  sui.answer("drive_entry", WindowResult::cancel);
  show_medium_drive_window();
  EXPECT_EQ(rs().exit_key, 27);
  EXPECT_EQ(backup_state().medium_drive, 'C');  // the current drive
}

TEST_F(MediumTest, SeveralBackupFoldersOfferAChoice) {
  drives.add_drive('F');
  drives.mkdir('C', "WSICH-TELMORD");
  drives.mkdir('F', "wsich-telmord");  // found regardless of letter case
  drives.write('D', "WSICH-TELMORD", "a file, not a folder");
  sui.answer("drive_choice", WindowResult::ok, 2);
  sui.answer("drive_entry", WindowResult::cancel);
  show_medium_drive_window();
  // D is counted although its WSICH-TELMORD is a plain file: the scan goes by the name, not by the
  // kind of entry.
  ASSERT_EQ(backup_state().backup_drive_count, 3);
  auto choice = sui.of_kind("drive_choice");
  ASSERT_EQ(choice.size(), 1u);
  EXPECT_EQ(choice[0].text, "WSICH-TELMORD auf verschiedenen Laufwerken gefunden");
  EXPECT_EQ(choice[0].detail, "[C   ][D   ][F   ]");
  // The choice counts from 1: 2 picks D out of C, D and F, and the entry window then opens with D
  // filled in.
  EXPECT_EQ(backup_state().backup_drive_choice, 2);
  EXPECT_EQ(sui.of_kind("drive_entry").at(0).detail, "D");
}

TEST_F(MediumTest, CheckLetterWithoutMessageStaysSilent) {
  EXPECT_TRUE(check_letter("Q", all_drive_letters, 0, 0));
  EXPECT_FALSE(check_letter("", all_drive_letters, 0, 0));
  EXPECT_FALSE(check_letter("C", "DE", 0, 0));
  EXPECT_TRUE(messages().empty());
}

}  // namespace
