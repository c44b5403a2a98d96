// copy_file and the document copies: free-space limit, long paths, the example set on drive C.
#include <gtest/gtest.h>

#include <string>

#include "installer/file_copy.h"
#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "runtime/run_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace {

class FileCopy : public testing::Test {
 protected:
  TempDrives drives{"CDE"};
  ScopedScriptedUi scripted;

  // Only the install folder exists at first; the backup folder on C is left for the copy to
  // create. Space on D is set high, so that only tests which lower it meet the limit.
  void SetUp() override {
    drives.mkdir('D', "WTELMORD");
    ASSERT_EQ(platform::set_current_dir("D:\\"), 0);
    platform::set_free_space_override('D', 100000000);
    rs().source_dir = "E:\\\\";
  }
};

// The limit is file size plus one 4096-byte buffer: 10000 + 4096 = 14096. With 14095 bytes free
// the copy is refused, with 14096 it goes ahead.
TEST_F(FileCopy, FreeSpaceMustHoldTheFileAndOneBuffer) {
  const std::string document(10000, 'd');
  drives.write('E', "doc.pdf", document);
  struct Case {
    int64_t free;
    bool copied;
  };
  for (const Case c : {Case{14095, false}, Case{14096, true}}) {
    SCOPED_TRACE(c.free);
    platform::erase_file("D:\\WTELMORD\\doc.pdf");
    platform::set_free_space_override('D', c.free);
    EXPECT_EQ(copy_file("E:\\doc.pdf", "\\WTELMORD\\doc.pdf"), c.copied);
    // A refused copy must not leave an empty target behind.
    EXPECT_EQ(drives.exists('D', "WTELMORD/doc.pdf"), c.copied);
    if (c.copied) {
      EXPECT_EQ(drives.read('D', "WTELMORD/doc.pdf"), document);
    }
    // No pending I/O error may remain in either case, or a later, unrelated check would pick it
    // up.
    EXPECT_EQ(platform::peek_io_result(), 0);
  }
}

TEST_F(FileCopy, CopiesAcrossBufferBoundariesAndReplacesTheTarget) {
  // The sizes lie on and just past multiples of 4096, for example 12289 = 3 * 4096 + 1, and
  // include the empty file.
  for (std::size_t size : {std::size_t{0}, std::size_t{4096}, std::size_t{4097}, std::size_t{12289},
                           std::size_t{262144}, std::size_t{600001}}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    // 251 does not divide 4096, so neighbouring buffers differ: the second one starts with 80
    // instead of 0. A repeated or swapped buffer is therefore noticed.
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i % 251);
    drives.write('E', "f.bin", content);
    // For the smaller sizes the old target is longer than the new content, so an overwrite without
    // truncation would leave a tail.
    drives.write('D', "WTELMORD/f.bin", std::string(20000, 'o'));
    EXPECT_TRUE(copy_file("E:\\f.bin", "\\WTELMORD\\f.bin"));
    EXPECT_EQ(drives.read('D', "WTELMORD/f.bin"), content);
  }
}

// copy_file shows nothing itself; a caller learns of a failure from the return value and the code,
// here 2 for a missing source and 3 for a missing target folder.
TEST_F(FileCopy, FailuresAreSilentAndLeaveTheirCode) {
  drives.write('E', "doc.pdf", "x");
  EXPECT_FALSE(copy_file("E:\\missing.pdf", "\\WTELMORD\\missing.pdf"));
  EXPECT_EQ(rs().io_code, 2);
  EXPECT_FALSE(copy_file("E:\\doc.pdf", "\\NOFOLDER\\doc.pdf"));
  EXPECT_EQ(rs().io_code, 3);
  EXPECT_TRUE(scripted.ui.events.empty());
}

// Source and target are used by their whole names: before, both were cut to 80 characters,
// and a medium folder deep enough silently lost every document and the example set.
TEST_F(FileCopy, LongPathsAreCopiedWhole) {
  const std::string folder(60, 'F');
  const std::string name = "abcdefghijklmnopXY";
  drives.write('E', folder + "/" + name, "whole");
  // A decoy under the shortened name. The full path has 3 + 60 + 1 + 18 = 82 characters; cut to 80
  // it would end after the 16th letter of the name and copy "cut" instead of "whole".
  drives.write('E', folder + "/" + name.substr(0, 16), "cut");
  const std::string path = "E:\\" + folder + "\\" + name;
  ASSERT_GT(path.size(), 80u);
  // The target reaches exactly 80 characters before "EXTRA" (10 for the folder part and 70 for the
  // name), so a cut would create the shorter name tested below.
  EXPECT_TRUE(copy_file(path, "\\WTELMORD\\" + std::string(70, 't') + "EXTRA"));
  EXPECT_EQ(drives.read('D', "WTELMORD/" + std::string(70, 't') + "EXTRA"), "whole");
  EXPECT_FALSE(drives.exists('D', "WTELMORD/" + std::string(70, 't')));

  const struct {
    std::string medium;  // host folder of the medium below drive E
  } cases[] = {{std::string(100, 'm')}, {"a/" + std::string(90, 'b') + "/c"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.medium);
    drives.write('E', c.medium + "/TELMOR-Handbuch.pdf", "manual");
    drives.write('E', c.medium + "/TMR00000.W01", "set directory");
    drives.write('E', c.medium + "/TMR00000.001", "set data");
    // The host folder uses forward slashes, while source_dir needs the DOS form with a trailing
    // backslash.
    std::string dos = c.medium;
    for (char& ch : dos)
      if (ch == '/') ch = '\\';
    rs().source_dir = "E:\\" + dos + "\\";
    copy_documents();
    EXPECT_EQ(drives.read('D', "WTELMORD/TELMOR-Handbuch.pdf"), "manual");
    EXPECT_EQ(drives.read('C', "WSICH-TELMORD/TMR00000.W01"), "set directory");
    EXPECT_EQ(drives.read('C', "WSICH-TELMORD/TMR00000.001"), "set data");
    // Removed so that the second folder depth is not judged by files copied in the first.
    platform::erase_file("D:\\WTELMORD\\TELMOR-Handbuch.pdf");
    platform::erase_file("C:\\WSICH-TELMORD\\TMR00000.W01");
    platform::erase_file("C:\\WSICH-TELMORD\\TMR00000.001");
  }
}

// Started from the target's own \WTELMORD, every document is its own target: before, creating
// the target emptied the source, and all four documents ended at 0 bytes.
TEST_F(FileCopy, AFileCopiedOntoItselfIsLeftAlone) {
  // These names are in code page 1252, as the program uses them; the host files need UTF-8, hence
  // to_utf8 at each access to the drives.
  const char* documents[] = {"TELMOR-Handbuch.pdf", "Informationen zu TELMOR-Demo.pdf",
                             "Ratgeber f\xfcr Vereinsbuchf\xfchrung.pdf", "Struktur des Kontenrahmens.pdf"};
  for (const char* d : documents) drives.write('D', std::string("WTELMORD/") + to_utf8(d), std::string(5000, 'p'));
  // The two paths differ in drive letter and case but mean the same file, so comparing them as
  // text would not be enough. Leaving the file alone counts as success.
  EXPECT_TRUE(copy_file("D:\\WTELMORD\\TELMOR-Handbuch.pdf", "\\wtelmord\\telmor-handbuch.pdf"));
  rs().source_dir = "D:\\WTELMORD\\";
  copy_documents();
  for (const char* d : documents)
    EXPECT_EQ(drives.read('D', std::string("WTELMORD/") + to_utf8(d)), std::string(5000, 'p')) << d;
  EXPECT_TRUE(scripted.ui.events.empty());
}

TEST_F(FileCopy, DocumentsAndExampleSetGoToTheirFolders) {
  const char* documents[] = {"TELMOR-Handbuch.pdf", "Informationen zu TELMOR-Demo.pdf",
                             "Ratgeber für Vereinsbuchführung.pdf",
                             "Struktur des Kontenrahmens.pdf"};
  for (const char* d : documents) drives.write('E', d, std::string("content of ") + d);
  drives.write('E', "TMR00000.W01", "set directory");
  drives.write('E', "TMR00000.001", "set data");

  copy_documents();

  for (const char* d : documents)
    EXPECT_EQ(drives.read('D', std::string("WTELMORD/") + d), std::string("content of ") + d);
  // Installing on D puts the example set into drive C's backup folder.
  EXPECT_EQ(drives.read('C', "WSICH-TELMORD/TMR00000.W01"), "set directory");
  EXPECT_EQ(drives.read('C', "WSICH-TELMORD/TMR00000.001"), "set data");
  // Neither the copies nor the creation of the backup folder may leave an I/O error pending.
  EXPECT_EQ(platform::peek_io_result(), 0);
  EXPECT_TRUE(scripted.ui.events.empty());
}

TEST_F(FileCopy, ExampleSetTestsTheFreeSpaceOfTheTargetDrive) {
  drives.write('E', "TMR00000.W01", std::string(10000, 'w'));
  platform::set_free_space_override('C', 100000000);
  // One byte less than the 10000 + 4096 the file needs. The set is written to C, which has plenty
  // of room, yet the figure for D decides and the copy is refused. The folder on C is already
  // there by then.
  platform::set_free_space_override('D', 14095);
  copy_documents();
  EXPECT_TRUE(drives.exists('C', "WSICH-TELMORD"));
  EXPECT_FALSE(drives.exists('C', "WSICH-TELMORD/TMR00000.W01"));
}

TEST_F(FileCopy, NoExampleSetMeansNoFolderOnDriveC) {
  // The W01 file decides whether there is an example set; the 001 file alone must not cause the
  // folder to be created.
  drives.write('E', "TMR00000.001", "data without its directory");
  drives.write('E', "TELMOR-Handbuch.pdf", "h");
  copy_documents();
  EXPECT_FALSE(drives.exists('C', "WSICH-TELMORD"));
  EXPECT_TRUE(drives.exists('D', "WTELMORD/TELMOR-Handbuch.pdf"));
}

TEST_F(FileCopy, MissingDocumentsAreSkippedSilently) {
  // Only the last document is present, so the copy has to carry on past the missing ones to reach
  // it.
  drives.write('E', "Struktur des Kontenrahmens.pdf", "last");
  copy_documents();
  EXPECT_FALSE(drives.exists('D', "WTELMORD/TELMOR-Handbuch.pdf"));
  EXPECT_EQ(drives.read('D', "WTELMORD/Struktur des Kontenrahmens.pdf"), "last");
  EXPECT_TRUE(scripted.ui.events.empty());
  EXPECT_EQ(platform::peek_io_result(), 0);
}

}  // namespace
