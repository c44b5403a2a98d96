// Record files and the pending result code: codes, short reads, locks and injected faults.
#include "platform/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/fault.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/kept_files.h"
#include "tests/support/test_drives.h"

using namespace platform;

namespace {

// Exercises record files and folder functions on temporary drives, checking result codes, bytes on
// disk and what stays untouched. A typical record test creates a TempDrives, assigns a name and
// record size, opens with reset or rewrite, and collects the outcome with take_io_result. That
// pending code is shared by all record files and outlives later successes, so a test has to take
// it before the step it wants to judge next. Most folder functions return their code directly
// instead. open_code condenses one such opening, and closes only an open file because closing an
// unopened one raises a code of its own.
int open_code(const char* dos) {
  RecordFile f;
  assign(f, dos, 10);
  reset(f);
  int code = take_io_result();
  if (f.is_open()) close(f);
  return code;
}

TEST(PendingCode, LaterSuccessKeepsItLaterFailureReplacesItReadingClearsIt) {
  TempDrives drives("C");
  fail_io(2);
  fail_io(0);  // a success
  // Peeking leaves the 2 in place, so the next failure is seen replacing a pending code rather
  // than filling an empty slot.
  EXPECT_EQ(peek_io_result(), 2);
  fail_io(5);
  EXPECT_EQ(take_io_result(), 5);
  EXPECT_EQ(take_io_result(), 0);

  drives.write('C', "a.dat", std::string(10, 'a'));
  RecordFile f;
  assign(f, "\\missing.dat", 10);
  reset(f);                       // fails with 2
  assign(f, "\\a.dat", 10);
  reset(f);                       // succeeds: the 2 stays pending
  EXPECT_EQ(take_io_result(), 2);
  close(f);
}

TEST(RecordFile, OpeningCodes) {
  TempDrives drives("C");
  // Drive E gets an entry in the drive table whose target folder does not exist, while D gets no
  // entry at all. The first gives 21 (drive not ready), the second 3, the same as a missing
  // folder.
  std::filesystem::create_directory_symlink(drives.root() + "/nowhere", drives.table() + "/e:");
  drives.mkdir('C', "DIR");
  EXPECT_EQ(open_code("\\missing.dat"), 2);
  EXPECT_EQ(open_code("\\NOFOLDER\\x.dat"), 3);
  EXPECT_EQ(open_code("D:\\x.dat"), 3);
  EXPECT_EQ(open_code("E:\\x.dat"), 21);
  // A folder standing where the file is expected gives 5, not 2, because the name does exist.
  EXPECT_EQ(open_code("\\DIR"), 5);
}

TEST(RecordFile, WriteReadSeekSizeAndShortRecord) {
  TempDrives drives("C");
  RecordFile f;
  assign(f, "\\data.dat", 4);
  rewrite(f);
  ASSERT_EQ(take_io_result(), 0);
  const char recs[] = "AAAABBBBCCCC";
  // The array holds 13 bytes with its terminator; three records of 4 take just the first 12.
  EXPECT_EQ(write_records(f, recs, 3), 3u);
  // Sizes and positions count records, not bytes: 12 bytes / 4 = 3. Record numbers start at 0, so
  // seek(f, 1) lands on byte 4, the start of BBBB.
  EXPECT_EQ(file_size(f), 3);
  seek(f, 1);
  // The fifth byte stays zero and ends the string for EXPECT_STREQ, since a record carries no
  // terminator.
  char buf[5] = {};
  EXPECT_TRUE(read_record(f, buf));
  EXPECT_STREQ(buf, "BBBB");
  EXPECT_EQ(file_pos(f), 2);
  close(f);
  EXPECT_EQ(take_io_result(), 0);

  drives.write('C', "short.dat", "ABCDEF");  // one record and a half
  assign(f, "\\short.dat", 4);
  reset(f);
  // 6 bytes / 4 gives 1: a partial record at the end is not counted, though its bytes can still be
  // read.
  EXPECT_EQ(file_size(f), 1);
  EXPECT_TRUE(read_record(f, buf));
  // The 99 is a marker that proves read_record sets the count even when it fails; here it reports
  // the two bytes of "EF", with code 100 pending.
  std::size_t got = 99;
  EXPECT_FALSE(read_record(f, buf, &got));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(take_io_result(), 100);
  close(f);
}

TEST(RecordFile, NotOpenAndNotAssigned) {
  TempDrives drives("C");
  RecordFile f;
  char buf[4];
  // Without assign the code is 102; once a name is assigned but the file is not open, reading and
  // closing both give 103.
  read_record(f, buf);
  EXPECT_EQ(take_io_result(), 102);
  assign(f, "\\x.dat", 4);
  read_record(f, buf);
  EXPECT_EQ(take_io_result(), 103);
  close(f);
  EXPECT_EQ(take_io_result(), 103);
}

TEST(RecordFile, ReadOnlyModeOpensWriteProtectedFilesAndRefusesWrites) {
  TempDrives drives("C");
  drives.write('C', "ro.dat", "1234");
  chmod(drives.host('C', "ro.dat").c_str(), 0444);
  // The mode is set apart from the RecordFile and must be in place before reset. It is put back at
  // the end so that it does not carry over into later openings.
  set_file_mode(FileMode::read_only);
  RecordFile f;
  assign(f, "\\ro.dat", 4);
  reset(f);
  EXPECT_EQ(take_io_result(), 0);
  EXPECT_FALSE(write_record(f, "abcd"));
  EXPECT_EQ(take_io_result(), 5);
  close(f);
  set_file_mode(FileMode::read_write);
}

TEST(RecordFile, ReplacingAFileLockedByAnotherOpenFileGives32) {
  TempDrives drives("C");
  drives.write('C', "doc.pdf", "original");
  int other = ::open(drives.host('C', "doc.pdf").c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  // A flock belongs to the open file description, so this separate descriptor conflicts with the
  // RecordFile even within one process, just as another program would.
  ASSERT_EQ(flock(other, LOCK_SH), 0);
  RecordFile f;
  assign(f, "\\doc.pdf", 1);
  rewrite(f);
  EXPECT_EQ(take_io_result(), 32);
  // The content has to survive the refused rewrite, so the file must not be emptied before the
  // lock is obtained.
  EXPECT_EQ(drives.read('C', "doc.pdf"), "original");
  ::close(other);
  // Closing the other descriptor released its lock. The name is still assigned, so the same
  // RecordFile can simply try again, and this time the file is emptied.
  rewrite(f);
  EXPECT_EQ(take_io_result(), 0);
  close(f);
  EXPECT_EQ(drives.read('C', "doc.pdf"), "");
}

TEST(Faults, InjectedCodesByCountAndByPath) {
  TempDrives drives("C");
  drives.write('C', "a.dat", "aaaa");
  RecordFile f;
  assign(f, "\\a.dat", 4);
  // The fault is matched by path without regard to letter case: "\A.DAT" also hits "\a.dat".
  inject_fault_on("\\A.DAT", 5);
  reset(f);
  EXPECT_EQ(take_io_result(), 5);
  EXPECT_FALSE(f.is_open());
  reset_faults();

  // Count the operations of a small job, then fail each one in turn.
  // Each step takes its own result; the job reports the first failure.
  auto job = [&] {
    RecordFile g;
    assign(g, "\\b.dat", 4);
    int first = 0;
    // Keeps the first failure. When rewrite fails with 19, the file is not open and write_record
    // adds 103, but the job still returns 19.
    auto take = [&] {
      int code = take_io_result();
      if (first == 0) first = code;
    };
    rewrite(g);
    take();
    write_record(g, "bbbb");
    take();
    if (g.is_open()) close(g);
    take();
    return first;
  };
  EXPECT_EQ(job(), 0);
  int64_t ops = file_op_count();
  // The three operations are the rewrite, the write and the close; assign is not counted.
  EXPECT_EQ(ops, 3);
  for (int64_t n = 1; n <= ops; ++n) {
    // Resetting also restarts the operation count, so n is counted from the start of this job and
    // not from the earlier runs.
    reset_faults();
    inject_fault_at(n, 19);
    EXPECT_EQ(job(), 19) << "operation " << n;
  }
  reset_faults();
  inject_fault_at(2, 19, /*persistent=*/true);
  EXPECT_EQ(job(), 19);
  // A count above 2 shows that the job went on to the close after its write had failed.
  EXPECT_GT(file_op_count(), 2);
}

TEST(Filesys, SearchWithPatternsAndAttributes) {
  TempDrives drives("C");
  drives.write('C', "B/TMR00001.001", "");
  drives.write('C', "B/tmr00001.w01", "");
  drives.write('C', "B/.hidden", "");
  drives.write('C', "B/OTHER", "");
  drives.mkdir('C', "B/SUBDIR");
  std::vector<DirEntry> out;
  auto names = [&] {
    std::string s;
    for (auto& e : out) s += e.name + ";";
    return s;
  };
  // Without the hidden and directory bits, the dot file and SUBDIR are left out. "*.*" also
  // matches a name with no dot, such as OTHER.
  EXPECT_EQ(find_entries("C:\\B\\*.*", attr_read_only | attr_archive, out), 0);
  EXPECT_EQ(names(), "OTHER;TMR00001.001;tmr00001.w01;");
  EXPECT_EQ(find_entries("C:\\B\\*.*", attr_any_file, out), 0);
  // The expected order is by byte value, so upper-case TMR comes before lower-case tmr. Each
  // search replaces the previous contents of out.
  EXPECT_EQ(names(), ".hidden;OTHER;SUBDIR;TMR00001.001;tmr00001.w01;");
  EXPECT_EQ(find_entries("C:\\b\\TMR?????.W01", attr_any_file, out), 0);
  EXPECT_EQ(names(), "tmr00001.w01;");
  // No match in an existing folder gives 2; a missing folder gives 3.
  EXPECT_EQ(find_entries("C:\\B\\*.xyz", attr_any_file, out), 2);
  EXPECT_EQ(find_entries("C:\\NONE\\*.*", attr_any_file, out), 3);
  EXPECT_EQ(find_entries("C:\\subdir", attr_any_file, out), 2);
  EXPECT_EQ(find_entries("C:\\B\\subdir", attr_directory, out), 0);
}

TEST(Filesys, FoldersExistenceAndFreeSpace) {
  TempDrives drives("CD");
  EXPECT_EQ(make_dir("\\WTELMORD"), 0);
  EXPECT_EQ(make_dir("\\WTELMORD"), 5);
  EXPECT_EQ(make_dir("\\A\\B"), 3);
  drives.write('C', "f.txt", "x");
  EXPECT_TRUE(file_exists("C:\\F.TXT"));
  EXPECT_FALSE(file_exists("C:\\WTELMORD"));
  EXPECT_EQ(erase_file("\\f.txt"), 0);
  EXPECT_FALSE(file_exists("C:\\F.TXT"));
  EXPECT_GT(free_space('C'), 0);
  EXPECT_EQ(free_space('Q'), -1);
  // The override is given for 'd' and read back for 'D', so the drive letter's case does not
  // matter.
  set_free_space_override('d', 14095);
  EXPECT_EQ(free_space('D'), 14095);
}

TEST(Filesys, DateTimeText) {
  setenv("TZ", "UTC", 1);
  // The text is in local time, and tzset makes the C library take up the changed TZ before the
  // conversion.
  tzset();
  EXPECT_EQ(date_time_text(1765733400), "14.12.2025 17:30:00");
}

// What each way of opening does with a planted link or FIFO at the file's name. A file outside
// the drive never changes and nothing is created there; nothing blocks.
TEST(PlantedFiles, LinksAreNeverWrittenThroughAndFifosAreRefused) {
  TempDrives drives("C");
  namespace fs = std::filesystem;
  const fs::path outside = fs::path(drives.root()) / "outside";
  fs::create_directories(outside);
  const auto put_outside = [&] { std::ofstream(outside / "victim", std::ios::binary) << "victim"; };
  const auto read_outside = [&] {
    std::ifstream in(outside / "victim", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  enum class Planted { link, dangling, fifo };
  const auto plant = [&](Planted p) {
    // fs::remove deletes a link itself and not its target. The victim is rewritten and "created"
    // removed each time, so no case inherits the outcome of the one before.
    fs::remove(drives.host('C', "x.dat"));
    put_outside();
    fs::remove(outside / "created");
    if (p == Planted::link) fs::create_symlink(outside / "victim", drives.host('C', "x.dat"));
    if (p == Planted::dangling) fs::create_symlink(outside / "created", drives.host('C', "x.dat"));
    if (p == Planted::fifo) {
      ASSERT_EQ(mkfifo(drives.host('C', "x.dat").c_str(), 0644), 0);
    }
  };
  // Opens x.dat one way and writes one record when it opened; the pending code.
  const auto write_by = [](const std::function<void(RecordFile&)>& open) {
    RecordFile f;
    assign(f, "C:\\x.dat", 4);
    open(f);
    if (f.is_open()) write_record(f, "ABCD");
    const int code = take_io_result();
    if (f.is_open()) close(f);
    // Drops a code the close may have left, so the next case starts with nothing pending.
    clear_io_result();
    return code;
  };
  const auto by_rewrite = [](RecordFile& f) { rewrite(f); };
  const auto by_replacing = [](RecordFile& f) { rewrite_replacing_link(f); };
  const auto by_reset = [](RecordFile& f) { reset(f); };
  const struct {
    const char* what;
    Planted planted;
    std::function<void(RecordFile&)> open;
    int code;
    bool regular_file_after;  // x.dat is then a regular file holding the record
  } cases[] = {
      {"rewrite over a link", Planted::link, by_rewrite, access_denied, false},
      {"rewrite over a dangling link", Planted::dangling, by_rewrite, access_denied, false},
      {"rewrite over a FIFO", Planted::fifo, by_rewrite, access_denied, false},
      {"replacing a link", Planted::link, by_replacing, 0, true},
      {"replacing a dangling link", Planted::dangling, by_replacing, 0, true},
      {"replacing over a FIFO", Planted::fifo, by_replacing, access_denied, false},
      {"read-write opening of a link", Planted::link, by_reset, access_denied, false},
      {"read-write opening of a dangling link", Planted::dangling, by_reset, file_not_found, false},
      {"read-write opening of a FIFO", Planted::fifo, by_reset, access_denied, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plant(c.planted);
    EXPECT_EQ(write_by(c.open), c.code);
    EXPECT_EQ(read_outside(), "victim");
    EXPECT_FALSE(fs::exists(outside / "created"));
    if (c.regular_file_after) {
      // symlink_status does not follow links; with plain status, a surviving link to a regular
      // file would pass as well.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drives.host('C', "x.dat"))));
      EXPECT_EQ(drives.read('C', "x.dat"), "ABCD");
    }
  }
  // A link still reads, in either mode; a FIFO does not, and does not block.
  plant(Planted::link);
  for (FileMode mode : {FileMode::read_write, FileMode::read_only}) {
    set_file_mode(mode);
    RecordFile f;
    assign(f, "C:\\x.dat", 6);
    reset(f);
    char record[6];
    // In read-write mode the link opens and reads without a code, so the access_denied for the
    // same link in the table above comes from the write, not from reset.
    EXPECT_TRUE(read_record(f, record));
    EXPECT_EQ(std::string(record, 6), "victim");
    close(f);
    EXPECT_EQ(take_io_result(), 0);
  }
  plant(Planted::fifo);
  set_file_mode(FileMode::read_only);
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so this call
  // must be refused without waiting.
  EXPECT_EQ(open_code("C:\\x.dat"), access_denied);
  set_file_mode(FileMode::read_write);
}

// A run that rewrites or removes program files reaches them below a folder held open: a link
// put in the held folder's place, or in a folder's place on the way, never sends it elsewhere.
TEST(PlantedFiles, FoldersBelowAreReachedWithoutFollowingLinks) {
  TempDrives drives("C");
  namespace fs = std::filesystem;
  const std::string root = drives.host('C');
  const fs::path outside = fs::path(drives.root()) / "outside";
  fs::create_directories(outside / "sub");
  std::ofstream(outside / "sub" / "f.txt") << "victim";
  drives.write('C', "inst/sub/f.txt", "program");
  const auto write_below = [](const std::string& at, const std::string& relative) {
    RecordFile f;
    assign(f, relative, 1);
    // A refused rewrite_below leaves the file closed, so both later steps are skipped and its code
    // is the one returned.
    rewrite_below(f, at, relative);
    if (f.is_open()) write_records(f, "new", 3);
    if (f.is_open()) close(f);
    return take_io_result();
  };

  // The result is a folder handle when it is 0 or more, and a negated code otherwise. The caller
  // gives the handle back with close_folder.
  const int held = open_folder_below(root, "inst");
  ASSERT_GE(held, 0);
  // The held handle stays with the folder itself, not its name, so the writes below land in
  // inst.old although "inst" is now a link to the outside.
  fs::rename(root + "/inst", root + "/inst.old");
  fs::create_directory_symlink(outside, root + "/inst");
  EXPECT_EQ(write_below(held_folder_path(held), "sub/f.txt"), 0);
  EXPECT_EQ(drives.read('C', "inst.old/sub/f.txt"), "new");
  EXPECT_EQ(remove_file_below(held_folder_path(held), "sub/f.txt"), 0);
  EXPECT_FALSE(drives.exists('C', "inst.old/sub/f.txt"));
  close_folder(held);

  // From the root: the link in the folder's place, a link on the way, a climb out.
  EXPECT_EQ(open_folder_below(root, "inst"), -access_denied);
  EXPECT_EQ(open_folder_below(root, "inst.old/../inst"), -access_denied);
  EXPECT_EQ(open_folder_below(root, "missing"), -file_not_found);
  EXPECT_EQ(write_below(root, "inst/sub/f.txt"), access_denied);
  EXPECT_EQ(remove_file_below(root, "inst/sub/f.txt"), access_denied);
  std::ifstream in(outside / "sub" / "f.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "victim");
  // A link at the file's own name is replaced by the file, its target left alone.
  fs::create_symlink(outside / "sub" / "f.txt", root + "/inst.old/sub/f.txt");
  // Only the last name may be a link, and it is replaced; a link in a folder's place on the way is
  // refused, as above.
  EXPECT_EQ(write_below(root, "inst.old/sub/f.txt"), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root + "/inst.old/sub/f.txt")));
  EXPECT_EQ(drives.read('C', "inst.old/sub/f.txt"), "new");
}

TEST(Filesys, RenameReplacesTheTargetOrALinkInItsPlace) {
  TempDrives drives("C");
  namespace fs = std::filesystem;
  drives.write('C', "new.dat", "new");
  drives.write('C', "outside.dat", "outside");
  fs::create_symlink(drives.host('C', "outside.dat"), drives.host('C', "old.dat"));
  EXPECT_EQ(rename_file("C:\\new.dat", "C:\\OLD.DAT"), 0);  // the existing name, any letter case
  EXPECT_EQ(drives.read('C', "old.dat"), "new");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(drives.host('C', "old.dat"))));
  EXPECT_EQ(drives.read('C', "outside.dat"), "outside");
  EXPECT_FALSE(drives.exists('C', "new.dat"));
  EXPECT_EQ(rename_file("C:\\new.dat", "C:\\old.dat"), file_not_found);
  EXPECT_EQ(sync_folder("C:\\"), 0);
}

TEST(RecordFile, SameFileByDeviceAndInode) {
  TempDrives drives("C");
  drives.write('C', "a.dat", "a");
  // Same content as a.dat, so comparing bytes could not tell the two apart.
  drives.write('C', "b.dat", "a");
  std::filesystem::create_symlink(drives.host('C', "a.dat"), drives.host('C', "link.dat"));
  RecordFile f;
  assign(f, "C:\\a.dat", 1);
  reset(f);
  EXPECT_TRUE(same_file(f, "C:\\A.DAT"));
  EXPECT_TRUE(same_file(f, "C:\\link.dat"));
  EXPECT_FALSE(same_file(f, "C:\\b.dat"));
  EXPECT_FALSE(same_file(f, "C:\\missing.dat"));
  close(f);
  // A closed file matches nothing, not even the name it is still assigned to.
  EXPECT_FALSE(same_file(f, "C:\\a.dat"));
  clear_io_result();
}

}  // namespace
