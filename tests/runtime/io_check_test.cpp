// The fatal I/O check and the error report: messages, master record fields, cleanup and stop.
#include <gtest/gtest.h>

#include "platform/io_result.h"
#include "runtime/bytes.h"
#include "runtime/catalogue.h"
#include "runtime/io_check.h"
#include "conversion/data_files.h"
#include "runtime/program.h"
#include "runtime/run_state.h"
#include "tests/runtime/catalogue_fixture.h"
#include "tests/support/scripted_ui.h"

namespace {

int cleanups = 0;
void count_cleanup() { ++cleanups; }

class IoCheck : public testing::Test {
 protected:
  TempDrives drives;
  ScopedScriptedUi scripted;
  ScriptedUi& ui = scripted.ui;

  void SetUp() override {
    cleanups = 0;
    drives.mkdir('C', "WTELMORD");
  }

  void start(const std::vector<CatalogueRecord>& records = window_texts()) {
    put_catalogue(drives, records);
    program_start(count_cleanup);
    ASSERT_EQ(rs().run_ok, 1);
    ASSERT_TRUE(ui.events.empty());
  }
  int32_t error_step() const { return get_error_step(rs().master_rec); }
  uint16_t error_io_code() const { return get_error_io_code(rs().master_rec); }
};

TEST_F(IoCheck, NoPendingCodeShowsNothing) {
  start();
  rs().io_code = 77;
  check_io(5);
  EXPECT_EQ(rs().io_code, 0);
  EXPECT_TRUE(ui.events.empty());
  EXPECT_EQ(cleanups, 0);
}

struct FatalCase {
  int32_t step;
  int code;
  const char* file;     // named by the caller, or empty
  const char* message;  // character for character
};

class FatalStop : public IoCheck, public testing::WithParamInterface<FatalCase> {};

// The message keeps its one form whether or not the caller names a file; the file goes to the
// log only.
TEST_P(FatalStop, NamesStepAndCodeRecordsThemAndStopsWithStatusTwo) {
  start();
  const FatalCase& c = GetParam();
  ui.answer("info");
  platform::fail_io(c.code);
  try {
    check_io(c.step, c.file);
    FAIL() << "check_io returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 2);
    EXPECT_TRUE(e.handlers_run);
  }
  EXPECT_EQ(rs().io_code, c.code);
  const auto w = ui.of_kind("info");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].caption, "Schwerer Fehler");
  EXPECT_EQ(w[0].text, c.message);
  EXPECT_EQ(w[0].detail, "-,-");
  EXPECT_EQ(fatal_message(c.step, c.code), c.message);
  const auto notes = ui.of_kind("note");
  if (std::string(c.file).empty()) {
    EXPECT_TRUE(notes.empty());
  } else {
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "fatal stop at step " + std::to_string(c.step) + ", code " +
                                 std::to_string(c.code) + ": " + c.file);
  }
  EXPECT_EQ(get_error_kind(rs().master_rec), 2);
  EXPECT_EQ(error_step(), c.step);
  EXPECT_EQ(error_io_code(), c.code);
  // Once by the stop itself, once more as the termination handler registered at start.
  EXPECT_EQ(cleanups, 2);
}

// Steps of one and two digits with codes of one, two and three digits, and the widths' limits.
INSTANTIATE_TEST_SUITE_P(Cases, FatalStop,
                         testing::Values(FatalCase{1, 2, "", "Dateifehler    1:  2"},
                                         FatalCase{1, 32, "STAMM.DAT", "Dateifehler    1: 32"},
                                         FatalCase{7, 100, "", "Dateifehler    7:100"},
                                         FatalCase{2, 100, "STAMM.DAT", "Dateifehler    2:100"},
                                         FatalCase{12, 5, "STAMM.DAT", "Dateifehler   12:  5"},
                                         FatalCase{12, 19, "", "Dateifehler   12: 19"},
                                         FatalCase{99, 103, "PP.DAT", "Dateifehler   99:103"},
                                         FatalCase{12345, 2, "", "Dateifehler 12345:  2"},
                                         FatalCase{-3, 1005, "", "Dateifehler   -3:1005"}),
                         [](const testing::TestParamInfo<FatalCase>& p) {
                           return "Step" + std::string(p.param.step < 0 ? "Minus" : "") +
                                  std::to_string(p.param.step < 0 ? -p.param.step : p.param.step) +
                                  "Code" + std::to_string(p.param.code);
                         });

// The stop skips program_end: the table viewer's list files go with the stop, not with a later
// run. Before, a full disk stopped the setup with \WTELMORD\bbb1 left behind.
TEST_F(IoCheck, TheFatalStopDeletesTheListFiles) {
  start();
  for (const char* name : {"WTELMORD/bbb1", "WTELMORD/bbb3", "WTELMORD/bbb101"}) drives.write('C', name, "rows");
  ui.answer("info");
  EXPECT_THROW(fatal_io_error(5, 112), ProgramExit);
  EXPECT_FALSE(drives.exists('C', "WTELMORD/bbb1"));
  EXPECT_FALSE(drives.exists('C', "WTELMORD/bbb3"));
  EXPECT_TRUE(drives.exists('C', "WTELMORD/bbb101"));
}

TEST_F(IoCheck, TheCodesLowSixteenBitsAreRecorded) {
  start();
  ui.answer("info");
  EXPECT_THROW(fatal_io_error(9, 0x12345), ProgramExit);
  EXPECT_EQ(error_io_code(), 0x2345);
}

TEST_F(IoCheck, ALongFatalTextLeavesNoRoomForStepAndCode) {
  start(with_text(window_texts(), 'E', 9603, std::string(80, 'f')));
  ui.answer("info");
  EXPECT_THROW(fatal_io_error(7, 100), ProgramExit);
  EXPECT_EQ(ui.of_kind("info")[0].text, std::string(80, 'f'));
}

TEST_F(IoCheck, ReportErrorShowsRecordsCleansUpAndReturns) {
  start();
  rs().error_insert = "stale";
  ui.answer("info");
  report_error(9101);
  const auto w = ui.of_kind("info");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].caption, "");
  EXPECT_EQ(w[0].text, "Interner Fehler Nr. 9101");
  EXPECT_TRUE(rs().error_insert.empty());
  EXPECT_EQ(get_error_kind(rs().master_rec), 4);
  EXPECT_EQ(error_step(), 9101);
  EXPECT_EQ(error_io_code(), 0);
  EXPECT_EQ(cleanups, 1);
}

TEST_F(IoCheck, AStopBeforeTheStartNeedsNoCleanupProcedure) {
  ui.answer("info");
  EXPECT_THROW(fatal_io_error(3, 5), ProgramExit);
  EXPECT_EQ(cleanups, 0);
}

}  // namespace
