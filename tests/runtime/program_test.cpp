// Program start (its checks in order, the resets, the free space) and program end (temporary
// files, closing screen, immediate end).
#include <gtest/gtest.h>

#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/record_file.h"
#include "runtime/catalogue.h"
#include "runtime/program.h"
#include "runtime/run_state.h"
#include "runtime/utilities.h"
#include "runtime/viewer_state.h"
#include "tests/runtime/catalogue_fixture.h"
#include "tests/support/scripted_ui.h"

namespace {

// Runs program_start and program_end against temporary drives C, D and E and a scripted user
// interface that records what it is asked to show as events. The fixture first fills the run state
// with leftovers, so a test can tell from what is still there how far a start got before it
// stopped. A test puts a catalogue or single files on a drive, starts the program and then reads
// rs(), viewer_state(), catalogue_state() and the events. As program_end leaves by throwing
// ProgramExit, tests call it through the fixture's end(), which catches the exception and returns
// it.
const char* const folder_gone_text = "Ordner \\WTELMORD gelöscht oder in einen Unterordner verschoben.";
const char* const files_missing_text = "DATEIEN fehlen; führen Sie bitte den SETUP-Lauf nochmals durch.";

void some_action() {}

class Program : public testing::Test {
 protected:
  TempDrives drives{"CDE"};
  ScopedScriptedUi scripted;
  // Refers into `scripted` and so must stay declared after it: members are initialised in the
  // order of their declaration.
  ScriptedUi& ui = scripted.ui;

  void SetUp() override {
    // Runs before the leftovers are set, so that it cannot undo them.
    reset_everything();
    // Leftovers that a good start resets.
    rs().msg_insert = "alt";
    rs().help_no = 942;
    // A good start sets this one to 1, so the leftover has to be 0 to be told apart.
    viewer_state().correspondence_db = 0;
    viewer_state().row_action_proc = some_action;
    viewer_state().list_level = 4;
    rs().exit_key = 27;
    rs().restore_unattended = 1;
  }

  // Ends the program and returns how it ended.
  ProgramExit end(const std::string& caption) {
    try {
      program_end(caption);
    } catch (const ProgramExit& e) {
      return e;
    }
    // ADD_FAILURE and not FAIL: FAIL contains a plain return, which does not compile in a function
    // that returns a value.
    ADD_FAILURE() << "program_end returned";
    // Status -1 differs from the 0 that the callers expect, so their own checks fail as well.
    return {-1, false};
  }
};

// empty_procedure has two parts here: it is the cleanup handed to the start, and it is the value
// that must replace some_action and the other procedure fields of the viewer state.
TEST_F(Program, AGoodStartResetsTheRunStateAndSetsRunOk) {
  put_catalogue(drives, window_texts());
  program_start(empty_procedure);
  EXPECT_TRUE(ui.events.empty());
  EXPECT_EQ(rs().run_ok, 1);
  EXPECT_EQ(rs().data_drive.str(), "C:");
  EXPECT_EQ(rs().cleanup_procedure, &empty_procedure);
  EXPECT_TRUE(rs().msg_insert.empty());
  EXPECT_EQ(rs().help_no, 0);
  EXPECT_EQ(viewer_state().correspondence_db, 1);
  EXPECT_EQ(viewer_state().row_action_proc, &empty_procedure);
  EXPECT_EQ(viewer_state().db_export_proc, &empty_procedure);
  EXPECT_EQ(viewer_state().mail_export_proc, &empty_procedure);
  EXPECT_EQ(viewer_state().list_level, 0);
  EXPECT_EQ(rs().exit_key, 0);
  EXPECT_EQ(rs().restore_unattended, 0);
  EXPECT_EQ(catalogue_state().report_missing_texts, 1);
}

// The catalogue is on D only, so a start that looked on C would stop at the folder test.
TEST_F(Program, TheDataDriveIsTheCurrentOne) {
  put_catalogue(drives, window_texts(), 'D');
  ASSERT_EQ(platform::set_current_dir("D:\\"), 0);
  program_start(empty_procedure);
  EXPECT_EQ(rs().data_drive.str(), "D:");
  EXPECT_EQ(rs().run_ok, 1);
}

TEST_F(Program, AMissingFolderStopsBeforeTheCatalogue) {
  put_catalogue(drives, window_texts(), 'D');  // on another drive: no help
  program_start(empty_procedure);
  ASSERT_EQ(ui.of_kind("message_box").size(), 1u);
  EXPECT_EQ(ui.events[0].text, folder_gone_text);
  EXPECT_EQ(rs().run_ok, 0);
  EXPECT_NE(rs().io_code, 0);
  // The drive is worked out before the folder is tested, so it is set even by a start that stops
  // here.
  EXPECT_EQ(rs().data_drive.str(), "C:");
  EXPECT_EQ(rs().msg_insert.str(), "alt");  // not reset
  EXPECT_EQ(catalogue_state().report_missing_texts, 0);
}

// An entry of the right name is enough for the folder test, whatever its type. The start stops one
// check later, at the catalogue, which is why the other text appears.
TEST_F(Program, APlainFileNamedWtelmordPassesTheFolderTestButNotTheCatalogue) {
  drives.write('C', "WTELMORD", "kein Ordner");
  program_start(empty_procedure);
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].text, files_missing_text);
  EXPECT_EQ(rs().run_ok, 0);
  EXPECT_EQ(rs().help_no, 942);  // not reset
  EXPECT_EQ(catalogue_state().report_missing_texts, 0);
  // Missing texts stay unreported after such a start.
  EXPECT_EQ(plain_text(9610), "");
  // Still the one event of the start: looking up the missing text added none, because
  // report_missing_texts stayed 0.
  EXPECT_EQ(ui.events.size(), 1u);
}

TEST_F(Program, AHiddenEntryDoesNotPassTheFolderTest) {
  drives.mkdir('C', ".WTELMORD");
  program_start(empty_procedure);
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].text, folder_gone_text);
}

// The folders exist but hold no file, so the folder test passes and the start stops at the
// catalogue.
TEST_F(Program, AMissingCatalogueIsReported) {
  drives.mkdir('C', "WTELMORD/TDB");
  program_start(empty_procedure);
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].kind, "message_box");
  EXPECT_EQ(ui.events[0].text, files_missing_text);
  EXPECT_EQ(rs().io_code, 2);
  EXPECT_EQ(rs().run_ok, 0);
}

// A number of free bytes on drive C and the run_ok it must lead to: 1 for accepted, 0 for refused.
struct SpaceCase {
  int64_t free;
  uint8_t run_ok;
};

class FreeSpace : public Program, public testing::WithParamInterface<SpaceCase> {};

TEST_P(FreeSpace, BelowTenMillionBytesIsRefused) {
  put_catalogue(drives, window_texts());
  // Has to be in place before program_start, which reads the free space.
  platform::set_free_space_override('C', GetParam().free);
  // Only a refused start opens an information window, so only then is an answer scripted.
  if (GetParam().run_ok == 0) ui.answer("info");
  program_start(empty_procedure);
  EXPECT_EQ(rs().run_ok, GetParam().run_ok);
  if (GetParam().run_ok == 0) {
    const auto w = ui.of_kind("info");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].caption, "Information  (9601)");
    EXPECT_EQ(w[0].text, "Weniger als 10 MB frei");
    EXPECT_EQ(w[0].detail, "-,-");
    EXPECT_EQ(rs().exit_key, 13);  // not reset to 0 on this path
    // The run state was reset and missing texts are reported from now on.
    EXPECT_TRUE(rs().msg_insert.empty());
    EXPECT_EQ(catalogue_state().report_missing_texts, 1);
  } else {
    EXPECT_TRUE(ui.events.empty());
  }
}

// The limit is decimal: 9999999 is one byte short and 10000000 just passes. A limit of 10 * 1024 *
// 1024 = 10485760 would refuse the second case.
INSTANTIATE_TEST_SUITE_P(Cases, FreeSpace,
                         testing::Values(SpaceCase{9999999, 0}, SpaceCase{10000000, 1},
                                         SpaceCase{0, 0}),
                         [](const testing::TestParamInfo<SpaceCase>& p) {
                           return "Free" + std::to_string(p.param.free);
                         });

TEST_F(Program, EndDeletesTheListFilesAndDddAndEndsAtOnce) {
  put_catalogue(drives, window_texts());
  program_start(empty_procedure);
  // The names probe the edges of bbb1 to bbb100: 0 and 101 lie just outside, 01 has a leading
  // zero, 1x has a tail, and BBB2 shows that case does not matter.
  for (const char* f :
       {"bbb1", "BBB2", "bbb3", "bbb100", "bbb101", "bbb01", "bbb0", "bbb1x", "ddd"})
    drives.write('C', std::string("WTELMORD/") + f, "x");
  // A folder with a matching name, which the deletion must leave alone.
  drives.mkdir('C', "WTELMORD/bbb7");
  // The list file is open on bbb3 when the program ends, so the end has to close it and still
  // delete it.
  platform::assign(viewer_state().list_file, "\\WTELMORD\\bbb3", 177);
  platform::reset(viewer_state().list_file);
  // Without an open file here, the later check that it is closed would prove nothing.
  ASSERT_TRUE(viewer_state().list_file.is_open());

  const ProgramExit e = end(cp1252("Installationsprogramm für TELMOR"));
  EXPECT_EQ(e.status, 0);
  EXPECT_FALSE(e.handlers_run);
  EXPECT_FALSE(viewer_state().list_file.is_open());
  EXPECT_EQ(rs().io_code, 0);
  for (const char* gone : {"bbb1", "BBB2", "bbb3", "bbb100", "ddd"})
    EXPECT_FALSE(drives.exists('C', std::string("WTELMORD/") + gone)) << gone;
  for (const char* kept : {"bbb101", "bbb01", "bbb0", "bbb1x", "bbb7"})
    EXPECT_TRUE(drives.exists('C', std::string("WTELMORD/") + kept)) << kept;

  const auto s = ui.of_kind("closing");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].caption, "Installationsprogramm für TELMOR");
  EXPECT_EQ(s[0].text, "Auf Wiedersehen");
}

// Both drives hold a ddd, so the one left on C shows that the deletion follows data_drive.
// remove_temp_files is called directly, without the rest of the program end.
TEST_F(Program, DddIsDeletedOnTheDataDriveOnly) {
  put_catalogue(drives, window_texts(), 'D');
  drives.write('C', "WTELMORD/ddd", "x");
  drives.write('D', "WTELMORD/ddd", "x");
  ASSERT_EQ(platform::set_current_dir("D:\\"), 0);
  program_start(empty_procedure);
  ASSERT_EQ(rs().data_drive.str(), "D:");
  remove_temp_files();
  EXPECT_FALSE(drives.exists('D', "WTELMORD/ddd"));
  EXPECT_TRUE(drives.exists('C', "WTELMORD/ddd"));
}

// The failed start left report_missing_texts at 0, so the farewell text comes back empty without
// an information window.
TEST_F(Program, AfterAFailedStartTheEndStillShowsTheScreenWithAnEmptyLabel) {
  program_start(empty_procedure);  // no folder
  const ProgramExit e = end("Titel");
  EXPECT_EQ(e.status, 0);
  const auto s = ui.of_kind("closing");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].text, "");
  EXPECT_EQ(ui.of_kind("info").size(), 0u);
}

// Here the start succeeds and switches the reporting on, so the same missing text now opens an
// information window, which needs a scripted answer. The closing screen follows with an empty
// label.
TEST_F(Program, AMissingFarewellTextIsReportedOnceBeforeTheScreen) {
  put_catalogue(drives, without_text(window_texts(), 'T', 9610));
  program_start(empty_procedure);
  ui.answer("info");
  end("Titel");
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[0].text, "TEXTDAT not ok.:T9610");
  EXPECT_EQ(ui.events[1].kind, "closing");
  EXPECT_EQ(ui.events[1].text, "");
}

// No start comes before this end: program_end must also cope with a run state that was never set
// up by one.
TEST_F(Program, TheCaptionIsCutToEighty) {
  end(std::string(100, 'c'));
  EXPECT_EQ(ui.of_kind("closing")[0].caption, std::string(80, 'c'));
}

// The width of the work area and the shape recorded as the detail of the closing event.
struct DesktopCase {
  int width;
  const char* shape;
};

class ClosingSize : public Program, public testing::WithParamInterface<DesktopCase> {};

TEST_P(ClosingSize, DependsOnTheWorkAreaMeasuredOnce) {
  ui.area = WorkArea{GetParam().width, 700};
  end("a");
  // A second closing screen in the same run keeps the first measurement.
  ui.area = WorkArea{GetParam().width > 800 ? 640 : 1600, 700};
  // The area now lies on the other side of 800: 1024 and 801 became 640, and 800 became 1600. A
  // second measurement would give the other shape.
  end("b");
  const auto s = ui.of_kind("closing");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].detail, GetParam().shape);
  EXPECT_EQ(s[1].detail, GetParam().shape);
}

// 801 and 800 enclose the limit: the fixed size needs a width above 800.
INSTANTIATE_TEST_SUITE_P(Cases, ClosingSize,
                         testing::Values(DesktopCase{1024, "808x580"}, DesktopCase{801, "808x580"},
                                         DesktopCase{800, "maximised"}),
                         [](const testing::TestParamInfo<DesktopCase>& p) {
                           return "Width" + std::to_string(p.param.width);
                         });

}  // namespace
