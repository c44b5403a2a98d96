// Backup and restore engines end to end over temporary drives: round trips, the setup's restore
// path, every ending of both engines, and the progress display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "backup/backup_engine.h"
#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/progress.h"
#include "backup/restore.h"
#include "backup/set_format.h"
#include "platform/fault.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "tests/backup/backup_fixture.h"

namespace {

using Files = std::map<std::string, std::string>;

std::string tmr(const std::string& name) { return "WTELMORD/TMR/" + name; }
std::string set_file(int number, const char* ext) {
  return "WSICH-TELMORD/" + make_set_name(number) + ext;
}

// `count` records of `size` bytes: some all zero, some with zero tails, some full.
std::string records(std::size_t size, int count, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string r(size, '\0');
    const int kind = i % 4;
    std::size_t filled = kind == 0 ? 0 : kind == 1 ? size : 1 + gen() % size;
    for (std::size_t j = 0; j < filled; ++j) r[j] = static_cast<char>(gen() % 4 == 0 ? 0 : gen());
    out += r;
  }
  return out;
}

Files varied_data() {
  return {
      {"STAMM.DAT", records(608, 7, 1)},
      {"TEICH.DAT", records(19052, 5, 2)},
      {"HALLE.DAT", records(4042, 9, 3)},
      {"BRUT.DAT", ""},  // no records: no block
      {"FUTTER.DAT", records(4902, 11, 5)},
      {"KALK.DAT", records(2942, 13, 6)},
      {"PP.DAT", records(1198, 40, 7)},
      {"ERRTEXT.DAT", records(266, 30, 8)},
  };
}

class EngineTest : public BackupTest {
 protected:
  EngineTest() {
    rs().data_drive = "C:";
    drives.mkdir('C', "WTELMORD/TMR");
  }
  ~EngineTest() override { platform::close(backup_state().set_data_file); }

  void put_data(const Files& files) {
    for (const auto& [name, bytes] : files) drives.write('C', tmr(name), bytes);
  }
  void put_sequence(int32_t last_number) { ::put_sequence(drives, last_number); }
  int32_t last_number() {
    std::string raw = drives.read('C', "WTELMORD/ss.dat");
    EXPECT_EQ(raw.size(), static_cast<std::size_t>(sequence_record_size));
    return raw.size() >= 4 ? get_i32le(reinterpret_cast<const uint8_t*>(raw.data())) : -1;
  }
  SetDirectory directory_of(char drive, int number) {
    std::string raw = drives.read(drive, set_file(number, ".W01"));
    SetDirectory dir;
    EXPECT_EQ(raw.size(), 2408u);
    if (raw.size() == 2408) {
      EXPECT_TRUE(decode_set_directory(reinterpret_cast<const uint8_t*>(raw.data()),
                                       backup_block_size, dir));
    }
    return dir;
  }
  void backup_to(char drive) {
    sui.events.clear();
    sui.answer("info");  // the closing message
    run_backup_window(2301, true, false, drive);
  }
  void restore_from(char drive) {
    sui.events.clear();
    sui.answer("info");
    run_backup_window(2300, false, false, drive);
  }
  void expect_data(const Files& files) {
    for (const auto& [name, bytes] : files) EXPECT_TRUE(drives.read('C', tmr(name)) == bytes) << name;
  }
};

TEST_F(EngineTest, RoundTripGivesEveryFileBackByteForByte) {
  Files data = varied_data();
  put_data(data);
  put_sequence(0);
  backup_to('D');
  ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
  EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9410", "1 auf Laufwerk D im Ordner WSICH-TELMORD")}));
  EXPECT_EQ(last_number(), 1);
  EXPECT_EQ(sui.of_kind("backup_window").at(0).detail, "backup");  // not the data drive

  SetDirectory dir = directory_of('D', 1);
  ASSERT_EQ(dir.file_count, 8);
  const char* order[] = {"STAMM.DAT", "TEICH.DAT", "HALLE.DAT", "BRUT.DAT",
                         "FUTTER.DAT", "KALK.DAT", "PP.DAT", "ERRTEXT.DAT"};
  int total_blocks = 0;
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(dir.entries[j].path, "\\WTELMORD\\TMR\\" + std::string(order[j]));
    total_blocks += dir.entries[j].block_count;
  }
  EXPECT_EQ(dir.entries[3].block_count, 0);  // BRUT.DAT: no records
  EXPECT_EQ(drives.read('D', set_file(1, ".001")).size(), total_blocks * 20480u);

  // Spoil the data, then read the set back.
  put_data({{"STAMM.DAT", "x"}, {"TEICH.DAT", std::string(50000, 'y')}, {"BRUT.DAT", "zz"}});
  restore_from('D');
  ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
  EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9415", "1 von Laufwerk D")}));
  expect_data(data);
  EXPECT_TRUE(sui.of_kind("table_viewer").empty());
  EXPECT_EQ(platform::file_mode(), platform::FileMode::read_write);
  EXPECT_EQ(sui.progress.back(), 100);
}

TEST_F(EngineTest, IncompleteLastRecordIsNeitherCountedNorStored) {
  Files data = varied_data();
  std::string whole = data["PP.DAT"];
  data["PP.DAT"] = whole + std::string(700, 'q');  // 700 of 1198 bytes
  put_data(data);
  backup_to('D');
  ASSERT_EQ(rs().run_ok, 1);
  drives.write('C', tmr("PP.DAT"), "");
  restore_from('D');
  ASSERT_EQ(rs().run_ok, 1);
  EXPECT_TRUE(drives.read('C', tmr("PP.DAT")) == whole);
}

TEST_F(EngineTest, FilesOfManyReadsAndBlocksOfManyWritesComeBackWithOneStepPerRecord) {
  Files data = varied_data();
  data["TEICH.DAT"] = records(19052, 41, 11);  // 781 KB, read in several runs
  // Thousands of all-zero records: a block of short items that expands to megabytes.
  data["PP.DAT"] = std::string(1198u * 3000u, '\0') + records(1198, 5, 12);
  long record_count = 0;
  for (const auto& [name, bytes] : data)
    for (const auto& e : data_file_table)
      if (e.file_name == name) record_count += static_cast<long>(bytes.size() / e.record_size);
  put_data(data);
  put_sequence(0);
  backup_to('D');
  ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
  // One step before the copy, one per record, the final call.
  EXPECT_EQ(static_cast<long>(sui.progress.size()), record_count + 2);

  put_data({{"TEICH.DAT", "x"}, {"PP.DAT", std::string(50000, 'y')}});
  sui.progress.clear();
  restore_from('D');
  ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
  expect_data(data);
  EXPECT_EQ(static_cast<long>(sui.progress.size()), record_count + 1);
  EXPECT_EQ(sui.progress.back(), 100);
}

TEST_F(EngineTest, MissingOptionalFileIsCreatedEmptyAndCountsOneUnit) {
  // 193 records + 6 empty files + the missing one = 200 units of counting: 2 progress units.
  Files data = varied_data();
  for (auto& [name, bytes] : data) bytes.clear();
  data["STAMM.DAT"] = records(608, 193, 9);
  data.erase("ERRTEXT.DAT");
  put_data(data);
  backup_to('D');
  ASSERT_EQ(rs().run_ok, 1);
  EXPECT_TRUE(drives.exists('C', tmr("ERRTEXT.DAT")));
  EXPECT_EQ(drives.read('C', tmr("ERRTEXT.DAT")), "");
  SetDirectory dir = directory_of('D', 1);
  EXPECT_EQ(dir.progress_units, 2);
  EXPECT_EQ(dir.entries.at(7).block_count, 0);
}

TEST_F(EngineTest, MissingMasterFileLeavesNoTraceOfTheNewSet) {
  Files data = varied_data();
  data.erase("STAMM.DAT");
  put_data(data);
  put_sequence(5);
  drives.write('D', set_file(5, ".001"), "earlier set");
  drives.write('D', set_file(5, ".W01"), "earlier directory");
  const std::string sequence_before = drives.read('C', "WTELMORD/ss.dat");
  sui.answer("info");  // E9404
  backup_to('D');
  EXPECT_EQ(rs().run_ok, 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{msg("E9404", "STAMM.DAT"), msg("I9406", "5 auf Laufwerk D im Ordner WSICH-TELMORD")}));
  EXPECT_FALSE(drives.exists('D', set_file(6, ".001")));
  EXPECT_FALSE(drives.exists('D', set_file(6, ".W01")));
  EXPECT_EQ(drives.read('D', set_file(5, ".001")), "earlier set");
  EXPECT_EQ(drives.read('D', set_file(5, ".W01")), "earlier directory");
  EXPECT_EQ(drives.read('C', "WTELMORD/ss.dat"), sequence_before);
}

TEST_F(EngineTest, AfterSet9999TheMessageNamesOne) {
  put_data(varied_data());
  put_sequence(9998);
  backup_to('D');
  ASSERT_EQ(rs().run_ok, 1);
  EXPECT_TRUE(drives.exists('D', "WSICH-TELMORD/TMR09999.001"));
  EXPECT_TRUE(drives.exists('D', "WSICH-TELMORD/TMR09999.W01"));
  EXPECT_EQ(messages().at(0).rfind("I9410 <1 auf Laufwerk D", 0), 0u) << messages().at(0);
  EXPECT_EQ(last_number(), 1);
}

// A sequence record no backup can have written never leads to replacing a set while a number is
// free: the set takes the first free number after the newest set in the backup folder (by the
// date of its data file, "n@t" is set n written t seconds after the first), and the log says so.
// A sound record counts on exactly as it says, 9998 to set 9999 and 1 to set 2 over an old one.
TEST_F(EngineTest, ADamagedSequenceNumberGoesOnAfterTheNewestSet) {
  const struct {
    int32_t stored;
    const char* sets;  // numbers present in the backup folder before, with their dates
    int written;
    bool noted;
  } cases[] = {
      {9999, "1 7", 8, true},
      {-1, "1 7", 8, true},
      {10000, "1 7", 8, true},
      {123456, "", 1, true},
      {-5, "3 9999", 2, true},
      {-1, "1 2 9999", 3, true},
      {9999, "2 9999", 3, true},
      {9999, "2@50 9999@10", 3, true},
      {-1, "5@300 9000@100 9001@200", 6, true},
      {-1, "9998@200 9999@100 1@50", 2, true},
      {-1, "9998@100 9999@200 2@50 3@40", 4, true},
      {9998, "1 7", 9999, false},
      {3, "1 7", 4, false},
      {1, "2 9999", 2, false},
  };
  namespace fs = std::filesystem;
  const auto first = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " with sets " + c.sets);
    fs::remove_all(drives.host('D', "WSICH-TELMORD"));
    drives.mkdir('D', "WSICH-TELMORD");
    std::vector<int> present;
    std::istringstream numbers(c.sets);
    for (std::string set; numbers >> set;) {
      const int n = std::stoi(set);
      const std::size_t at = set.find('@');
      const auto when =
          first + std::chrono::seconds(at == std::string::npos ? 0 : std::stoi(set.substr(at + 1)));
      for (const char* ext : {".001", ".W01"}) {
        const std::string file = "WSICH-TELMORD/" + make_set_name(n) + ext;
        drives.write('D', file, "old set");
        fs::last_write_time(drives.host('D', file), when);
      }
      present.push_back(n);
    }
    put_data(varied_data());
    put_sequence(c.stored);
    reset_run();
    rs().data_drive = "C:";
    backup_to('D');
    ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
    EXPECT_EQ(backup_state().set_name.str(), make_set_name(c.written));
    for (int n : present)
      if (n != c.written) { EXPECT_EQ(drives.read('D', "WSICH-TELMORD/" + make_set_name(n) + ".001"), "old set") << n; }
    EXPECT_EQ(last_number(), next_last_number(c.written - 1));
    EXPECT_EQ(sui.of_kind("note").size(), c.noted ? 1u : 0u);
    sui.events.clear();
  }
}

// A backup stopped while it replaced a set left the old files aside ("~~TMR00001"): the next
// backup ends the swap before anything else. Without the set's data file the kept files are the
// set; beside it, the new set stood whole and they go.
TEST_F(EngineTest, TheNextBackupPutsAKeptSetBack) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> before;
    std::string dir_after, data_after;
  } cases[] = {
      {"data file aside", {{"~~TMR00001.001", "old"}, {"TMR00001.W01", "old dir"}}, "old dir", "old"},
      {"both aside, new directory in",
       {{"~~TMR00001.001", "old"}, {"~~tmr00001.w01", "old dir"}, {"TMR00001.W01", "new dir"}},
       "old dir", "old"},
      {"new set whole", {{"~~TMR00001.001", "old"}, {"~~TMR00001.W01", "old dir"}, {"TMR00001.W01", "new dir"},
                         {"TMR00001.001", "new"}}, "new dir", "new"},
  };
  put_data(varied_data());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(drives.host('D', "WSICH-TELMORD"));
    drives.mkdir('D', "WSICH-TELMORD");
    for (const auto& [name, bytes] : c.before) drives.write('D', "WSICH-TELMORD/" + name, bytes);
    put_sequence(4);
    reset_run();
    rs().data_drive = "C:";
    backup_to('D');
    ASSERT_EQ(rs().run_ok, 1);
    EXPECT_EQ(drives.read('D', "WSICH-TELMORD/TMR00001.W01"), c.dir_after);
    EXPECT_EQ(drives.read('D', "WSICH-TELMORD/TMR00001.001"), c.data_after);
    std::vector<std::string> names;
    platform::folder_names("D:\\WSICH-TELMORD", names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"TMR00001.001", "TMR00001.W01", "TMR00005.001", "TMR00005.W01"}));
  }
}

TEST_F(EngineTest, MissingSequenceFileIsCreatedByTheBackup) {
  put_data(varied_data());
  backup_to('D');
  ASSERT_EQ(rs().run_ok, 1);
  EXPECT_EQ(last_number(), 1);
  EXPECT_TRUE(drives.exists('D', set_file(1, ".001")));
}

TEST_F(EngineTest, BackupToTheDataDriveShowsTheWarning) {
  put_data(varied_data());
  backup_to('C');
  ASSERT_EQ(rs().run_ok, 1);
  EXPECT_EQ(sui.of_kind("backup_window").at(0).detail, "backup,label4");
}

TEST_F(EngineTest, FailedBlockWriteEndsWithoutTheSet) {
  put_data(varied_data());
  put_sequence(3);
  // The set's data file while it is written, under its temporary name.
  platform::inject_fault_on("D:\\WSICH-TELMORD\\~TMR00004.001", 112);
  sui.answer("info");  // I9405
  backup_to('D');
  EXPECT_EQ(rs().run_ok, 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9405"), msg("I9406", "3 auf Laufwerk D im Ordner WSICH-TELMORD")}));
  platform::reset_faults();
  EXPECT_FALSE(drives.exists('D', set_file(4, ".001")));
  EXPECT_FALSE(drives.exists('D', set_file(4, ".W01")));
  EXPECT_FALSE(drives.exists('D', "WSICH-TELMORD/~TMR00004.001"));
  EXPECT_EQ(last_number(), 3);
}

TEST_F(EngineTest, TooLittleSpaceAsksForAnotherMediumAndMayGiveUp) {
  put_data(varied_data());
  put_sequence(0);
  platform::set_free_space_override('D', 8912 + 20480);  // far less than the set needs
  sui.answer("info");                                   // E9403
  sui.answer("info", WindowResult::cancel);             // I9414
  backup_to('D');
  EXPECT_EQ(rs().run_ok, 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{msg("E9403"), msg("I9414", "D"), msg("I9406", "0 auf Laufwerk D im Ordner WSICH-TELMORD")}));
  EXPECT_EQ(rs().exit_key, 27);  // the launcher's caller sees the cancellation
  EXPECT_FALSE(drives.exists('D', set_file(1, ".001")));
  EXPECT_EQ(last_number(), 0);
}

TEST_F(EngineTest, SpaceNeededIsAnUpperBoundOfTheSet) {
  put_data(varied_data());
  const int64_t needed = backup_space_needed();
  backup_to('D');
  ASSERT_EQ(rs().run_ok, 1);
  const int64_t written = static_cast<int64_t>(drives.read('D', set_file(1, ".001")).size());
  EXPECT_GE(needed, written);
  EXPECT_LE(needed, written * 2);  // and not absurdly far above it for this data
  struct Case {
    uint32_t record_size;
    int64_t per_block;
  } cases[] = {{608, 33}, {19052, 1}, {266, 76}, {20475, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(fewest_records_per_block(20480, c.record_size), c.per_block) << c.record_size;
}

class RestoreTest : public EngineTest {
 protected:
  // A set of the varied data as TMR00000 in C:\WSICH-TELMORD, the way the setup ships it.
  Files make_demonstration_set() {
    Files data = varied_data();
    put_data(data);
    backup_to('D');
    EXPECT_EQ(rs().run_ok, 1);
    drives.write('C', set_file(0, ".001"), drives.read('D', set_file(1, ".001")));
    drives.write('C', set_file(0, ".W01"), drives.read('D', set_file(1, ".W01")));
    platform::erase_file("D:\\WSICH-TELMORD\\TMR00001.001");
    platform::erase_file("D:\\WSICH-TELMORD\\TMR00001.W01");
    platform::erase_file("C:\\WTELMORD\\ss.dat");
    for (const auto& [name, bytes] : data) drives.write('C', tmr(name), "old " + name);
    reset_run();
    rs().data_drive = "C:";
    return data;
  }
  Files old_data() {
    Files old;
    for (const auto& [name, bytes] : varied_data()) old[name] = "old " + name;
    return old;
  }
};

TEST_F(RestoreTest, SetupPathRestoresTheDemonstrationSetWithoutAnyPrompt) {
  Files data = make_demonstration_set();
  rs().restore_unattended = 1;
  restore_from('C');
  ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
  EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9415", "0 von Laufwerk C")}));
  EXPECT_TRUE(sui.of_kind("table_viewer").empty());
  EXPECT_EQ(drives.read('C', "WTELMORD/ss.dat"), std::string(24, '\0'));
  expect_data(data);
  auto window = sui.of_kind("backup_window").at(0);
  EXPECT_EQ(window.caption, "U2300 <>");
  EXPECT_EQ(window.detail, "restore");  // centred, no warning
  EXPECT_EQ(sui.progress.back(), 100);
  auto lines = sui.of_kind("progress");
  EXPECT_EQ(lines.back().text, " 100 % eingelesen");
}

TEST_F(RestoreTest, CancellingTheSequencePromptOrTheChoiceTouchesNothing) {
  make_demonstration_set();
  drives.write('C', set_file(3, ".001"), drives.read('C', set_file(0, ".001")));
  drives.write('C', set_file(3, ".W01"), drives.read('C', set_file(0, ".W01")));
  for (int at = 0; at < 2; ++at) {
    sui.events.clear();
    sui.answers.clear();
    if (at == 0) {
      sui.answer("info", WindowResult::cancel);  // I9407
    } else {
      sui.answer("info");                           // I9407, then the file is created
      sui.answer("table_viewer", WindowResult::cancel);
    }
    sui.answer("info");  // I9408
    run_backup_window(2300, false, false, 'C');
    EXPECT_EQ(rs().run_ok, 0);
    EXPECT_EQ(rs().exit_key, 27);
    EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9407", "C"), msg("I9408")}));
    expect_data(old_data());
    EXPECT_EQ(drives.exists('C', "WTELMORD/ss.dat"), at == 1);
    EXPECT_EQ(platform::file_mode(), platform::FileMode::read_write);
  }
}

// Nothing to restore touches nothing, not even a data folder that is missing.
TEST_F(RestoreTest, EmptySetEndsWithSuccess) {
  for (const bool folder_there : {true, false}) {
    SCOPED_TRACE(folder_there ? "data folder there" : "data folder missing");
    sui.events.clear();
    std::string dir(2408, '\0');
    put_directory_header(reinterpret_cast<uint8_t*>(dir.data()), 0, 0, 0);
    drives.write('C', set_file(0, ".W01"), dir);
    drives.write('C', set_file(0, ".001"), "");
    put_sequence(0);
    if (folder_there)
      drives.write('C', tmr("STAMM.DAT"), "old master");
    else
      std::filesystem::remove_all(drives.host('C', "WTELMORD/TMR"));
    restore_from('C');
    EXPECT_EQ(rs().run_ok, 1);
    EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9415", "0 von Laufwerk C")}));
    if (folder_there) EXPECT_EQ(drives.read('C', tmr("STAMM.DAT")), "old master");
    EXPECT_EQ(drives.exists('C', "WTELMORD/TMR"), folder_there);
  }
}

// The folder flush after the renames: a file system that cannot flush a folder (EINVAL,
// ENOTSUP) lets the backup and the restore succeed; a real I/O error fails them.
struct FlushAnswer {
  const char* name;
  int err;
  bool succeeds;
};

class FolderFlush : public RestoreTest, public testing::WithParamInterface<FlushAnswer> {
 protected:
  ~FolderFlush() override { platform::set_folder_flush_answer(-1); }
};

TEST_P(FolderFlush, FailsTheBackupAndTheRestoreOnlyOnARealError) {
  const FlushAnswer& c = GetParam();
  Files data = make_demonstration_set();
  put_sequence(0);
  platform::set_folder_flush_answer(c.err);
  backup_to('D');
  EXPECT_EQ(rs().run_ok, c.succeeds ? 1 : 0) << testing::PrintToString(messages());
  EXPECT_EQ(messages().back(), c.succeeds ? msg("I9410", "1 auf Laufwerk D im Ordner WSICH-TELMORD")
                                          : msg("I9406", "0 auf Laufwerk D im Ordner WSICH-TELMORD"));

  reset_run();
  rs().data_drive = "C:";
  rs().restore_unattended = 1;
  restore_from('C');
  EXPECT_EQ(rs().run_ok, c.succeeds ? 1 : 0) << testing::PrintToString(messages());
  if (c.succeeds) {
    EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9415", "0 von Laufwerk C")}));
    expect_data(data);
  } else {
    EXPECT_EQ(messages().at(0), msg("I9409"));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, FolderFlush,
                         testing::Values(FlushAnswer{"Flushed", 0, true},
                                         FlushAnswer{"EINVAL", EINVAL, true},
                                         FlushAnswer{"ENOTSUP", ENOTSUP, true},
                                         FlushAnswer{"EIO", EIO, false}),
                         [](const testing::TestParamInfo<FlushAnswer>& p) { return std::string(p.param.name); });

// Offset of entry `j`'s first block in the data file.
std::size_t block_offset(const SetDirectory& dir, int j) {
  std::size_t blocks = 0;
  for (int i = 0; i < j; ++i) blocks += dir.entries[i].block_count;
  return blocks * 20480;
}

// A damaged set is found before any file is replaced: the data folder stays as it was, master
// file included.
TEST_F(RestoreTest, DamagedOrShortDataFileLeavesTheDataFolderWhole) {
  make_demonstration_set();
  const std::string good = drives.read('C', set_file(0, ".001"));
  std::string raw_dir = drives.read('C', set_file(0, ".W01"));
  SetDirectory dir;
  ASSERT_TRUE(decode_set_directory(reinterpret_cast<const uint8_t*>(raw_dir.data()), 20480, dir));
  const std::size_t halle = block_offset(dir, 2);
  put_sequence(0);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string huge_count = good;
  huge_count[halle] = '\xFF';
  huge_count[halle + 1] = '\xFF';
  std::string long_item = good;
  long_item[halle + 2] = '\x7F';  // an item far longer than a HALLE.DAT record
  std::vector<Case> cases = {
      {"count past the block", huge_count},
      {"item longer than its record", long_item},
      {"data file ends inside an item", good.substr(0, halle + 100)},
      {"data file ends before a block", good.substr(0, halle)},
  };
  for (const auto& c : cases) {
    drives.write('C', set_file(0, ".001"), c.bytes);
    drives.write('C', tmr("STAMM.DAT"), "old");
    sui.events.clear();
    sui.answer("info");
    run_backup_window(2300, false, false, 'C');
    EXPECT_EQ(rs().run_ok, 0) << c.what;
    auto shown = sui.of_kind("info");
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].text, msg("I9409")) << c.what;
    EXPECT_NE(shown[0].detail.find("help"), std::string::npos);
    EXPECT_EQ(drives.read('C', tmr("STAMM.DAT")), "old") << c.what;
    EXPECT_FALSE(backup_state().set_data_file.is_open());
    // The files before the damaged one keep their old contents: nothing is put in place
    // before the whole set decoded, and no temporary file stays.
    Files kept = old_data();
    kept.erase("STAMM.DAT");
    for (const auto& [name, bytes] : kept) EXPECT_EQ(drives.read('C', tmr(name)), bytes) << c.what;
    for (const auto& [name, bytes] : varied_data())
      EXPECT_FALSE(drives.exists('C', tmr("~" + name))) << c.what << " " << name;
  }
}

// A set must bring the master file back with a whole master record; otherwise every later start
// would stop at the version test. Such a set is damaged (I9409), and no file is replaced, the
// master file neither.
TEST_F(RestoreTest, AMasterEntryWithoutAWholeRecordIsADamagedSet) {
  put_sequence(0);
  const std::string record(608, 'm');
  // One STAMM.DAT entry of `record_size` with `blocks` blocks of the given content, after a
  // whole PP.DAT entry.
  const auto put_set = [&](uint16_t record_size, const std::vector<std::string>& blocks) {
    std::string dir(2408, '\0');
    auto* d = reinterpret_cast<uint8_t*>(dir.data());
    put_directory_header(d, 2, 0, 1);
    put_directory_entry(d, 1, 1, 1198, 0, "\\WTELMORD\\TMR\\PP.DAT");
    put_directory_entry(d, 2, static_cast<uint16_t>(blocks.size()), record_size, 0,
                        "\\WTELMORD\\TMR\\STAMM.DAT");
    std::string pp(20480, '\0');
    BlockWriter b;
    block_start(b, reinterpret_cast<uint8_t*>(pp.data()), 20480);
    const std::string pp_record(1198, 'p');
    block_append(b, reinterpret_cast<const uint8_t*>(pp_record.data()), 1198, false);
    std::string data = pp;
    for (const auto& block : blocks) data += block;
    drives.write('C', set_file(0, ".W01"), dir);
    drives.write('C', set_file(0, ".001"), data);
  };
  const auto block_of = [](const std::string& rec, int count) {
    std::string block(20480, '\0');
    BlockWriter b;
    block_start(b, reinterpret_cast<uint8_t*>(block.data()), 20480);
    for (int i = 0; i < count; ++i)
      block_append(b, reinterpret_cast<const uint8_t*>(rec.data()), rec.size(), false);
    return block;
  };
  const struct {
    const char* what;
    uint16_t record_size;
    std::vector<std::string> blocks;
    bool whole;
  } cases[] = {
      {"no block", 608, {}, false},
      {"an all-zero block", 608, {std::string(20480, '\0')}, false},
      {"another record size", 607, {block_of(record.substr(1), 1)}, false},
      {"one whole record", 608, {block_of(record, 1)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_set(c.record_size, c.blocks);
    drives.write('C', tmr("STAMM.DAT"), "old master");
    drives.write('C', tmr("PP.DAT"), "old pp");
    restore_from('C');
    EXPECT_EQ(rs().run_ok, c.whole ? 1 : 0);
    if (c.whole) {
      EXPECT_EQ(drives.read('C', tmr("STAMM.DAT")), record);
      EXPECT_EQ(drives.read('C', tmr("PP.DAT")), std::string(1198, 'p'));
    } else {
      EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9409")}));
      EXPECT_EQ(drives.read('C', tmr("STAMM.DAT")), "old master");
      EXPECT_EQ(drives.read('C', tmr("PP.DAT")), "old pp");
    }
    EXPECT_FALSE(drives.exists('C', tmr("~PP.DAT")));
    EXPECT_FALSE(drives.exists('C', tmr("~STAMM.DAT")));
  }
}

// A killed restore leaves its temporary files, in whatever letter case; the next restore removes
// them all. Links planted at data files or temporary names are replaced, never written through.
TEST_F(RestoreTest, LeftoversAndPlantedLinksAreReplacedByRegularFiles) {
  namespace fs = std::filesystem;
  Files data = make_demonstration_set();
  put_sequence(0);
  const fs::path outside = fs::path(drives.root()) / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "victim") << "victim";
  drives.write('C', tmr("~teich.dat"), "left by a killed restore");
  drives.write('C', tmr("~Teich.DAT"), "left by another killed restore");
  drives.write('C', tmr("~ABC.DAT"), "not a name of the set");
  fs::remove(drives.host('C', tmr("PP.DAT")));
  fs::create_symlink(outside / "victim", drives.host('C', tmr("PP.DAT")));
  fs::create_symlink(outside / "victim", drives.host('C', tmr("~HALLE.DAT")));
  fs::remove(drives.host('C', tmr("KALK.DAT")));
  fs::create_symlink(outside / "created", drives.host('C', tmr("KALK.DAT")));
  restore_from('C');
  ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
  expect_data(data);
  for (const char* name : {"PP.DAT", "KALK.DAT"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drives.host('C', tmr(name))))) << name;
  std::ifstream in(outside / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "victim");
  EXPECT_FALSE(fs::exists(outside / "created"));
  for (const char* name : {"~teich.dat", "~Teich.DAT", "~TEICH.DAT"})
    EXPECT_FALSE(drives.exists('C', tmr(name))) << name;
  EXPECT_FALSE(fs::exists(fs::symlink_status(drives.host('C', tmr("~HALLE.DAT")))));
  EXPECT_EQ(drives.read('C', tmr("~ABC.DAT")), "not a name of the set");
}

// A restore that fails while it writes its temporary files (a full disk) has replaced nothing:
// the data folder stays exactly as it was, master file included. One that fails after a file
// was replaced marks the data incomplete by deleting the master file.
TEST_F(RestoreTest, AFailureBeforeAnyFileIsReplacedKeepsTheMasterFile) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    const char* fails;  // a temporary file whose every operation fails, or a data file that is
                        // a folder (the last one put in place)
    bool master_kept;
  } cases[] = {
      {"full disk at the first temporary file", "~STAMM.DAT", true},
      {"full disk at a later temporary file", "~KALK.DAT", true},
      {"the last file cannot be put in place", "ERRTEXT.DAT", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Files data = make_demonstration_set();
    put_sequence(0);
    if (c.fails[0] == '~') {
      platform::inject_fault_on("C:\\WTELMORD\\TMR\\" + std::string(c.fails), platform::disk_full);
    } else {
      fs::remove(drives.host('C', tmr(c.fails)));
      drives.mkdir('C', tmr(c.fails));
    }
    restore_from('C');
    platform::reset_faults();
    EXPECT_EQ(rs().run_ok, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{msg("I9409")}));
    Files old = old_data();
    old.erase("ERRTEXT.DAT");
    if (c.master_kept) {
      for (const auto& [name, bytes] : old) EXPECT_EQ(drives.read('C', tmr(name)), bytes) << name;
    } else {
      EXPECT_FALSE(drives.exists('C', tmr("STAMM.DAT")));
      EXPECT_EQ(drives.read('C', tmr("TEICH.DAT")), data["TEICH.DAT"]);
    }
    for (const auto& [name, bytes] : old) EXPECT_FALSE(drives.exists('C', tmr("~" + name))) << name;
  }
}

// A folder at a temporary name, in any letter case, is not the restore's: it stays, and the
// restore writes beside it under another temporary name.
TEST_F(RestoreTest, AFolderAtATemporaryNameIsWorkedAround) {
  namespace fs = std::filesystem;
  Files data = make_demonstration_set();
  put_sequence(0);
  drives.mkdir('C', tmr("~TEICH.DAT"));
  drives.write('C', tmr("~TEICH.DAT/inside"), "the user's");
  drives.mkdir('C', tmr("~stamm.dat"));
  drives.mkdir('C', tmr("~1STAMM.DAT"));
  restore_from('C');
  ASSERT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
  expect_data(data);
  EXPECT_EQ(drives.read('C', tmr("~TEICH.DAT/inside")), "the user's");
  for (const char* name : {"~stamm.dat", "~1STAMM.DAT"})
    EXPECT_TRUE(fs::is_directory(drives.host('C', tmr(name)))) << name;
  EXPECT_FALSE(drives.exists('C', tmr("~1TEICH.DAT")));
  EXPECT_FALSE(drives.exists('C', tmr("~2STAMM.DAT")));
}

TEST_F(RestoreTest, DataFileEndingRightBehindTheLastItemStillRestores) {
  Files data = make_demonstration_set();
  std::string good = drives.read('C', set_file(0, ".001"));
  // The last block holds ERRTEXT.DAT's items; cut the file where they end.
  const std::size_t last = good.size() - 20480;
  std::vector<BlockItem> items;
  ASSERT_TRUE(decode_block(reinterpret_cast<const uint8_t*>(good.data()) + last, 20480, 266, items));
  const std::size_t end = last + items.back().offset + items.back().length;
  drives.write('C', set_file(0, ".001"), good.substr(0, end));
  put_sequence(0);
  restore_from('C');
  EXPECT_EQ(rs().run_ok, 1) << testing::PrintToString(messages());
  expect_data(data);
}

TEST(ShowProgress, PercentIsWholeStepsPerUnitAndNeverAbove100) {
  struct Case {
    int32_t count, total, percent;
  } cases[] = {{101, 2, 50}, {100, 2, 50}, {99, 2, 49}, {1, 1, 1}, {500, 1, 100},
               {201, 2, 100}, {5, 0, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(progress_percent_of(c.count, c.total), c.percent) << c.count << "/" << c.total;
  EXPECT_EQ(progress_line(7, false), "   7 % eingelesen");
  EXPECT_EQ(progress_line(100, true), " 100 % gesichert");
}

TEST(ShowProgress, EachCallCountsShowsAndPumpsOnce) {
  ScopedScriptedUi scripted;
  reset_run();
  backup_state().progress_total = 2;
  backup_state().progress_count = 100;
  show_progress(false);
  EXPECT_EQ(backup_state().progress_count, 101);
  ASSERT_EQ(scripted.ui.progress, std::vector<int>{50});
  EXPECT_EQ(scripted.ui.pumps, 1);
  EXPECT_EQ(backup_state().progress_percent, 50);
  backup_state().progress_count = 1000;
  show_progress(false);
  EXPECT_EQ(scripted.ui.progress.back(), 100);
  reset_run();
}

}  // namespace
