// Every file operation of a backup and of a restore failed in turn, once and from then on: the
// engines must either finish with a whole result or leave the files as their endings promise.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/set_format.h"
#include "platform/fault.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "tests/support/fault_loop.h"
#include "tests/support/give_up_ui.h"
#include "tests/support/test_drives.h"

namespace {

using Files = std::map<std::string, std::string>;

Files small_data() {
  Files f;
  int seed = 1;
  for (const auto& e : data_file_table) {
    if (e.file_name.empty()) continue;
    std::string bytes(e.record_size * 2u, '\0');
    for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(seed * 31 + i);
    f[std::string(e.file_name)] = bytes;
    ++seed;
  }
  f["BRUT.DAT"].clear();
  return f;
}

class FaultLoopTest : public testing::Test {
 protected:
  TempDrives drives{"CD"};
  GiveUpUi gui;
  Files data = small_data();

  FaultLoopTest() {
    gui.install();
    for (const auto& [name, bytes] : data) drives.write('C', "WTELMORD/TMR/" + name, bytes);
  }
  ~FaultLoopTest() override {
    platform::close(backup_state().set_data_file);
    ScriptedUi::uninstall();
  }
  void put_sequence(int32_t last) { ::put_sequence(drives, last); }
  std::string sequence() { return drives.read('C', "WTELMORD/ss.dat"); }
  void fresh_run() {
    reset_run();
    rs().data_drive = "C:";
    gui.events.clear();
  }
  // Whole records of the files, each by its table entry's record size.
  static long records_of(const Files& files) {
    long records = 0;
    for (const auto& [name, bytes] : files)
      for (const auto& e : data_file_table)
        if (e.file_name == name) records += static_cast<long>(bytes.size() / e.record_size);
    return records;
  }
  // Records the set holds when it decodes whole; -1 otherwise.
  long set_records(int number) {
    const std::string dir_raw = drives.read('D', "WSICH-TELMORD/" + make_set_name(number) + ".W01");
    const std::string blocks = drives.read('D', "WSICH-TELMORD/" + make_set_name(number) + ".001");
    SetDirectory dir;
    if (dir_raw.size() != 2408 ||
        !decode_set_directory(reinterpret_cast<const uint8_t*>(dir_raw.data()), backup_block_size,
                              dir))
      return -1;
    long records = 0;
    std::size_t at = 0;
    std::vector<BlockItem> items;
    for (const auto& e : dir.entries) {
      for (int k = 0; k < e.block_count; ++k, at += backup_block_size) {
        if (at + backup_block_size > blocks.size()) return -1;
        if (!decode_block(reinterpret_cast<const uint8_t*>(blocks.data()) + at, backup_block_size,
                          e.record_size, items))
          return -1;
        records += static_cast<long>(items.size());
      }
    }
    return records;
  }
};

TEST_F(FaultLoopTest, BackupWritesAWholeSetOrNoneAndKeepsEarlierSets) {
  const long data_records = records_of(data);
  std::string sequence_before;
  FaultLoop loop;
  loop.code = platform::access_denied;
  loop.stop = FaultStop::first_run_without_fault;
  loop.prepare = [&] {
    for (const auto& [name, bytes] : data) drives.write('C', "WTELMORD/TMR/" + name, bytes);
    platform::erase_file("D:\\WSICH-TELMORD\\TMR00005.001");
    platform::erase_file("D:\\WSICH-TELMORD\\TMR00005.W01");
    platform::erase_file("D:\\WSICH-TELMORD\\TMR00001.001");
    platform::erase_file("D:\\WSICH-TELMORD\\TMR00001.W01");
    drives.write('D', "WSICH-TELMORD/TMR00004.001", "earlier set");
    put_sequence(4);
    sequence_before = sequence();
    fresh_run();
  };
  loop.job = [] { run_backup_window(0, true, false, 'D'); };
  loop.check = [&](const FaultRun& run) {
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(drives.read('D', "WSICH-TELMORD/TMR00004.001"), "earlier set");
    for (const auto& [name, bytes] : data)
      EXPECT_TRUE(drives.read('C', "WTELMORD/TMR/" + name) == bytes) << name << " changed";
    if (rs().run_ok == 1) {
      // An unreadable sequence file starts the numbering again at 1.
      const int number = backup_state().set_name.str() == "TMR00001" ? 1 : 5;
      EXPECT_EQ(make_set_name(number), backup_state().set_name.str());
      EXPECT_EQ(set_records(number), data_records);
    } else {
      EXPECT_EQ(sequence(), sequence_before);
      if (!run.persistent) {
        EXPECT_FALSE(drives.exists('D', "WSICH-TELMORD/TMR00005.001"));
        EXPECT_FALSE(drives.exists('D', "WSICH-TELMORD/TMR00005.W01"));
      }
    }
  };
  EXPECT_GT(fault_loop(loop), 20);  // the loops did reach into the copy
}

// A sequence file that starts again at 0 while set 1 exists: the backup reuses the number.
// Whatever operation fails, set 1 is the old set whole or the new set whole: never the old
// directory beside new blocks, and never gone (only when every later operation fails too may it
// be left unlistable, its old files kept aside for the next backup).
TEST_F(FaultLoopTest, AReusedNumberHoldsTheOldSetTheNewSetOrNone) {
  Files old_data;
  for (const auto& [name, bytes] : data) old_data[name] = bytes.substr(0, bytes.size() / 2);
  for (const auto& [name, bytes] : old_data) drives.write('C', "WTELMORD/TMR/" + name, bytes);
  put_sequence(0);
  fresh_run();
  run_backup_window(0, true, false, 'D');
  ASSERT_EQ(rs().run_ok, 1);
  const std::string old_dir = drives.read('D', "WSICH-TELMORD/TMR00001.W01");
  const std::string old_blocks = drives.read('D', "WSICH-TELMORD/TMR00001.001");
  ASSERT_GT(set_records(1), 0);
  const long new_records = records_of(data);
  ASSERT_NE(set_records(1), new_records);

  const auto prepare = [&] {
    for (const auto& [name, bytes] : data) drives.write('C', "WTELMORD/TMR/" + name, bytes);
    drives.write('D', "WSICH-TELMORD/TMR00001.W01", old_dir);
    drives.write('D', "WSICH-TELMORD/TMR00001.001", old_blocks);
    put_sequence(0);
    fresh_run();
  };
  const auto job = [] { run_backup_window(0, true, false, 'D'); };
  const auto check = [&](const FaultRun& run) {
    platform::reset_faults();
    platform::clear_io_result();
    if (!run.persistent) EXPECT_TRUE(drives.exists('D', "WSICH-TELMORD/TMR00001.001"));
    if (drives.exists('D', "WSICH-TELMORD/TMR00001.001")) {
      const bool old_whole = drives.read('D', "WSICH-TELMORD/TMR00001.W01") == old_dir &&
                             drives.read('D', "WSICH-TELMORD/TMR00001.001") == old_blocks;
      EXPECT_TRUE(old_whole || set_records(1) == new_records) << "records " << set_records(1);
    }
    if (rs().run_ok == 1) {
      EXPECT_EQ(set_records(1), new_records);
    }
    if (!run.persistent) {
      EXPECT_FALSE(drives.exists('D', "WSICH-TELMORD/~TMR00001.001"));
      EXPECT_FALSE(drives.exists('D', "WSICH-TELMORD/~TMR00001.W01"));
    }
  };
  EXPECT_GT(fault_loop(prepare, job, check, platform::access_denied), 20);
}

// The restore makes a missing sequence file: whole, or not there at all. An empty one (a write
// that failed on a full disk) would be read as damaged by every later run.
TEST_F(FaultLoopTest, ASequenceFileTheRestoreMakesIsWholeOrAbsent) {
  put_sequence(0);
  fresh_run();
  run_backup_window(0, true, false, 'D');
  ASSERT_EQ(rs().run_ok, 1);
  FaultLoop loop;
  loop.code = platform::disk_full;
  loop.stop = FaultStop::first_run_without_fault;
  loop.prepare = [&] {
    platform::erase_file("C:\\WTELMORD\\ss.dat");
    fresh_run();
    rs().restore_unattended = 1;
  };
  loop.job = [] { run_backup_window(0, false, false, 'D'); };
  loop.check = [&](const FaultRun& run) {
    if (run.persistent || !drives.exists('C', "WTELMORD/ss.dat")) return;
    EXPECT_EQ(drives.read('C', "WTELMORD/ss.dat"), std::string(sequence_record_size, '\0'));
  };
  EXPECT_GT(fault_loop(loop), 5);
}

TEST_F(FaultLoopTest, RestoreIsWholeOrCancelledOrMarksTheDataIncomplete) {
  put_sequence(0);
  fresh_run();
  run_backup_window(0, true, false, 'D');
  ASSERT_EQ(rs().run_ok, 1);
  FaultLoop loop;
  loop.code = platform::access_denied;
  loop.stop = FaultStop::first_run_without_fault;
  loop.prepare = [&] {
    for (const auto& [name, bytes] : data) drives.write('C', "WTELMORD/TMR/" + name, "old");
    put_sequence(1);
    fresh_run();
    rs().restore_unattended = 1;
  };
  loop.job = [] { run_backup_window(0, false, false, 'D'); };
  int whole_after_failure = 0;
  loop.check = [&](const FaultRun& run) {
    // The only stop is the fatal one of a list file that cannot be written.
    if (run.stopped) EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(platform::file_mode(), platform::FileMode::read_write);
    if (!run.stopped) EXPECT_FALSE(backup_state().set_data_file.is_open());
    if (rs().run_ok == 1) {
      for (const auto& [name, bytes] : data)
        EXPECT_TRUE(drives.read('C', "WTELMORD/TMR/" + name) == bytes) << name;
    } else if (rs().exit_key == 27 || run.stopped) {
      for (const auto& [name, bytes] : data)
        EXPECT_EQ(drives.read('C', "WTELMORD/TMR/" + name), "old") << name;
    } else {
      // A failure before the first file was replaced leaves the folder whole, master file
      // included; after it the master file goes, marking the data incomplete.
      bool replaced = false;
      for (const auto& [name, bytes] : data)
        if (name != "STAMM.DAT" && drives.read('C', "WTELMORD/TMR/" + name) != "old") replaced = true;
      if (replaced && !run.persistent) {
        EXPECT_FALSE(drives.exists('C', "WTELMORD/TMR/STAMM.DAT"));
      }
      if (!replaced) {
        EXPECT_TRUE(!drives.exists('C', "WTELMORD/TMR/STAMM.DAT") ||
                    drives.read('C', "WTELMORD/TMR/STAMM.DAT") == "old");
        if (!run.persistent && drives.exists('C', "WTELMORD/TMR/STAMM.DAT")) ++whole_after_failure;
      }
      // Every other file is the old one or the set's whole one, never a part; the master
      // file comes last, so it is never the set's beside an old file.
      const bool master_new = drives.read('C', "WTELMORD/TMR/STAMM.DAT") == data["STAMM.DAT"];
      for (const auto& [name, bytes] : data) {
        const std::string now = drives.read('C', "WTELMORD/TMR/" + name);
        EXPECT_TRUE(now == bytes || (now == "old" && !master_new) || name == "STAMM.DAT") << name;
      }
      if (!run.persistent) {
        for (const auto& [name, bytes] : data)
          EXPECT_FALSE(drives.exists('C', "WTELMORD/TMR/~" + name)) << name;
      }
    }
  };
  EXPECT_GT(fault_loop(loop), 20);
  EXPECT_GT(whole_after_failure, 0);  // failures while the files were written kept the master
}

}  // namespace
