// The test reset and the leak check over every state object.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <utility>
#include <vector>

#include "backup/backup_state.h"
#include "platform/drives.h"
#include "platform/fault.h"
#include "platform/file_state.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "platform/system.h"
#include "runtime/catalogue.h"
#include "runtime/run_state.h"
#include "runtime/viewer_state.h"
#include "tests/support/test_drives.h"

namespace {

// Opens `f` as a new file of one-byte records on drive C.
void open_new(platform::RecordFile& f, const char* dos_name) {
  platform::assign(f, dos_name, 1);
  platform::rewrite(f);
  ASSERT_TRUE(f.is_open()) << dos_name;
}

TEST(StateReset, EveryObjectGoesBackToItsStartAndNoFileStaysOpen) {
  TempDrives drives("CD");
  const std::set<int> before = open_descriptors();

  // Each object as a run leaves it: files open, options switched, seams set.
  ASSERT_TRUE(open_engine_catalogue(drives));
  open_new(backup_state().sequence_file, "C:\\ss.dat");
  open_new(backup_state().set_data_file, "C:\\TMR00001.001");
  open_new(backup_state().data_files[3], "C:\\data.dat");
  backup_state().medium_drive = 'D';
  open_new(viewer_state().list_file, "C:\\bbb1");
  viewer_state().list_level = 4;
  rs().run_ok = 1;
  rs().wide_desktop_state = 1;
  ASSERT_EQ(platform::lock_folder("D:\\"), 0);
  ASSERT_EQ(platform::set_current_dir("D:\\"), 0);
  platform::set_file_mode(platform::FileMode::read_only);
  platform::inject_fault_at(100, platform::disk_full);
  platform::set_free_space_override('C', 5);
  platform::set_folder_flush_answer(EIO);
  std::vector<std::pair<int, int>> tones;
  platform::record_tones(&tones);
  platform::register_termination_handler([] {});
  platform::fail_io(platform::access_denied);
  ASSERT_GT(open_descriptors().size(), before.size());

  reset_everything();

  EXPECT_EQ(open_descriptors(), before);
  EXPECT_FALSE(catalogue_state().catalogue_ok);
  EXPECT_TRUE(catalogue_state().entries.empty());
  EXPECT_EQ(backup_state().medium_drive, 0);
  EXPECT_FALSE(backup_state().sequence_file.assigned);
  EXPECT_EQ(viewer_state().list_level, 0);
  EXPECT_EQ(rs().run_ok, 0);
  EXPECT_EQ(rs().wide_desktop_state, -1);
  EXPECT_EQ(platform::current_dir(), "C:\\");
  EXPECT_EQ(platform::drive_table_dir(), drives.table());
  EXPECT_EQ(platform::file_mode(), platform::FileMode::read_write);
  EXPECT_EQ(platform::file_op_count(), 0);
  EXPECT_EQ(platform::peek_io_result(), 0);
  EXPECT_TRUE(platform::file_state().free_overrides.empty());
  EXPECT_EQ(platform::file_state().folder_flush_answer, -1);
  EXPECT_EQ(platform::system_state().tone_sink, nullptr);
  EXPECT_TRUE(platform::system_state().handlers.empty());
  // The exit hook of the test runner stays.
  EXPECT_TRUE(platform::system_state().exit_hook);
  // A folder lock released by the reset can be taken again.
  EXPECT_EQ(platform::lock_folder("D:\\"), 0);
}

TEST(StateReset, TheLeakCheckExcusesNoFileByItsName) {
  TempDrives drives("C");
  put_sequence(drives, 3);
  const std::set<int> before = open_descriptors();
  const int fd = ::open(drives.host('C', "WTELMORD/ss.dat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files_opened_since(before), std::vector<int>{fd});
  ::close(fd);
  // What the state objects hold is theirs to close, and closed before the count.
  open_new(backup_state().sequence_file, "C:\\WTELMORD\\ss.dat");
  EXPECT_TRUE(files_opened_since(before).empty());
}

}  // namespace
