// Focused tests of the faults the fuzz targets found, each next to the input kept under
// tests/fuzz/regressions/.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/set_format.h"
#include "platform/record_file.h"
#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "tests/backup/backup_fixture.h"

namespace {

class DamagedSequence : public BackupTest {
 protected:
  DamagedSequence() {
    rs().data_drive = "C:";
    for (const auto& e : data_file_table)
      if (!e.file_name.empty())
        drives.write('C', "WTELMORD/TMR/" + std::string(e.file_name), std::string(e.record_size, 'r'));
  }
  ~DamagedSequence() override { platform::close(backup_state().set_data_file); }

  void put_last_number(int32_t n) { put_sequence(drives, n); }
  int32_t stored_last_number() {
    const std::string raw = drives.read('C', "WTELMORD/ss.dat");
    return raw.size() >= 4 ? get_i32le(reinterpret_cast<const uint8_t*>(raw.data())) : -99;
  }
  void backup() {
    sui.answer("info");
    run_backup_window(2301, true, false, 'D');
  }
};

// A number no backup can have stored (beyond 9998, or below 0) never leads to replacing a set:
// the numbering goes on after the highest set in the backup folder. Before, 1507369 named the
// set TMR15073 for ten backups in a row, each overwriting the last, and the largest number
// overflowed; -1 overwrote the demonstration set TMR00000; then such a number started again at 1
// and replaced set 1, which was not the oldest.
TEST_F(DamagedSequence, NumberOutsideTheRangeGoesOnAfterTheHighestSet) {
  drives.write('D', "WSICH-TELMORD/TMR00000.001", "demonstration blocks");
  drives.write('D', "WSICH-TELMORD/TMR00000.W01", "demonstration directory");
  int32_t next = 1;
  for (int32_t damaged : {INT_MAX, 1507369, 99999, 9999, -1, -2, INT_MIN}) {
    SCOPED_TRACE(damaged);
    put_last_number(damaged);
    backup();
    ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
    EXPECT_TRUE(drives.exists('D', "WSICH-TELMORD/" + make_set_name(next) + ".001"));
    EXPECT_TRUE(drives.exists('D', "WSICH-TELMORD/" + make_set_name(next) + ".W01"));
    EXPECT_EQ(stored_last_number(), next);
    EXPECT_EQ(drives.read('D', "WSICH-TELMORD/TMR00000.001"), "demonstration blocks");
    EXPECT_EQ(drives.read('D', "WSICH-TELMORD/TMR00000.W01"), "demonstration directory");
    for (int32_t earlier = 1; earlier < next; ++earlier)
      EXPECT_EQ(drives.read('D', "WSICH-TELMORD/" + make_set_name(earlier) + ".001"), "earlier set") << earlier;
    drives.write('D', "WSICH-TELMORD/" + make_set_name(next) + ".001", "earlier set");
    ++next;
    sui.events.clear();
  }
}

// The ends of the range keep their meaning: 0 names set 1, 9998 names 9999 and is followed by 1.
TEST_F(DamagedSequence, EndsOfTheRangeKeepTheirNames) {
  const struct {
    int32_t last;
    const char* name;
    int32_t stored;
  } cases[] = {{0, "TMR00001", 1}, {9998, "TMR09999", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    put_last_number(c.last);
    backup();
    ASSERT_EQ(rs().run_ok, 1);
    EXPECT_TRUE(drives.exists('D', std::string("WSICH-TELMORD/") + c.name + ".001"));
    EXPECT_EQ(stored_last_number(), c.stored);
  }
}

}  // namespace
