// extract_archive against real archive files on temporary drives: medium on E, target D.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "installer/archive_format.h"
#include "installer/extraction.h"
#include "platform/drives.h"
#include "platform/fault.h"
#include "platform/filesys.h"
#include "runtime/bytes.h"
#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/run_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace {

const std::string catalogue_name = "\\WTELMORD\\TDB\\text.txt";

// Must stay small enough for a single chunk, since put_archive states a chunk count of 1 for it. A
// longer text would put every later entry out of step with the stream.
std::string small_catalogue() {
  return encode_catalogue({{'E', 1, "e"}, {'F', 1, "f"}, {'H', 1, "h"}, {'I', 32, "fertig"},
                           {'K', 1, "k"}, {'T', 9610, "t"}, {'U', 2300, "u"}});
}

struct Item {
  std::string name;
  std::string content;
};

// The fixed-size record of 1891 bytes as a string, so that tests can cut it short or change single
// bytes before writing it.
std::string directory_bytes(const std::vector<ArchiveEntry>& entries) {
  ArchiveDirectoryRecord r = encode_directory(entries);
  return std::string(r.begin(), r.end());
}

// Builds one chunk by hand: a two-byte little-endian length, then the bytes. The stated length is
// independent of the real one, so damage can be made: chunk("abc", 10) gives the bytes 0A 00 and
// then only three of the ten promised.
std::string chunk(std::string_view bytes, uint16_t stated_length) {
  uint8_t h[2];
  put_u16le(h, stated_length);
  return std::string(reinterpret_cast<char*>(h), 2) + std::string(bytes);
}

// The argument is step, slash, code and, where the report has one, the entry name with nothing
// between. For example "6/3" followed by the path means step 6 failed with code 3 on that path.
std::string report(const std::string& step_code_name) {
  return "Probleme bei der Installation;Fehler :" + step_code_name +
         " Bitte wenden Sie sich an KALVEN";
}

class Extraction : public testing::Test {
 protected:
  TempDrives drives{"CDE"};
  ScopedScriptedUi scripted;

  // The folders are made here because the extraction does not create them; an entry for a missing
  // folder fails with code 3. The fixed free space keeps the results independent of the host's
  // disk.
  void SetUp() override {
    for (const char* f : {"WTELMORD/TMR", "WTELMORD/TDB", "WTELMORD/SPOOL", "WTELMORD/BILDER"})
      drives.mkdir('D', f);
    platform::set_free_space_override('D', 500000000);
    // Archive names carry no drive letter, so the current drive decides where they land.
    ASSERT_EQ(platform::set_current_dir("D:\\"), 0);
    // The value ends in two backslashes, and the archive files must still be found under it.
    rs().source_dir = "E:\\\\";
  }

  // A well-formed archive on the medium: the catalogue first, then `items`.
  void put_archive(const std::vector<Item>& items) {
    std::vector<ArchiveEntry> entries{{catalogue_name, 1, 0}};
    std::string stream = encode_chunks(small_catalogue());
    for (const auto& i : items) {
      // The chunk count comes from the same content that is encoded into the stream, which keeps
      // directory and stream in step.
      entries.push_back({i.name, static_cast<uint16_t>(chunks_for_size(i.content.size())), 0});
      stream += encode_chunks(i.content);
    }
    put_raw(directory_bytes(entries), stream);
  }
  // Writes both files unchecked, so damaged or contradictory archives can be put on the medium
  // too.
  void put_raw(const std::string& directory, const std::string& stream) {
    drives.write('E', "d_tmrD.000", directory);
    drives.write('E', "d_tmrD.dat", stream);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& e : scripted.ui.of_kind("message_box")) out.push_back(e.text);
    return out;
  }
  std::vector<std::string> statuses() const {
    std::vector<std::string> out;
    for (const auto& e : scripted.ui.of_kind("status")) out.push_back(e.text);
    return out;
  }
};

TEST_F(Extraction, WritesEveryEntryShowsEachNameAndEndsWithTheSuccessLine) {
  // Two full chunks and a third of 5 bytes, so the copy has to join several chunks into one file.
  const std::string big(16384 + 16384 + 5, 'x');
  put_archive({{"\\WTELMORD\\TMR\\A.DLL", "alpha"}, {"\\WTELMORD\\B.EXE", big}});
  extract_archive();

  EXPECT_EQ(rs().run_ok, 1);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(drives.read('D', "WTELMORD/TDB/text.txt"), small_catalogue());
  EXPECT_EQ(drives.read('D', "WTELMORD/TMR/A.DLL"), "alpha");
  EXPECT_EQ(drives.read('D', "WTELMORD/B.EXE"), big);
  // The exact list also fixes the order: one line for each entry in directory order, then the
  // success line last.
  EXPECT_EQ(statuses(), (std::vector<std::string>{
                            "\\WTELMORD\\TDB\\text.txt wird kopiert",
                            "\\WTELMORD\\TMR\\A.DLL wird kopiert",
                            "\\WTELMORD\\B.EXE wird kopiert",
                            "Alle Programmdateien erfolgreich kopiert"}));
  // Events are pumped for the status line of each entry.
  EXPECT_GE(scripted.ui.pumps, 3);
  EXPECT_FALSE(scripted.ui.wait_cursor);
}

TEST_F(Extraction, EmptySlotIsPassedOverWithoutStatusOrStreamRead) {
  // The stream holds chunks for entries 1 and 3 only. If the empty slot read anything, it would
  // take "third" and leave C.DLL without content.
  std::string stream = encode_chunks(small_catalogue()) + encode_chunks("third");
  put_raw(directory_bytes({{catalogue_name, 1, 0}, {"", 0, 0}, {"\\WTELMORD\\C.DLL", 1, 0}}),
          stream);
  extract_archive();

  EXPECT_EQ(rs().run_ok, 1);
  EXPECT_EQ(drives.read('D', "WTELMORD/C.DLL"), "third");
  EXPECT_EQ(statuses().size(), 3u);  // two entries and the success line
}

TEST_F(Extraction, ChunkCountZeroReplacesLongerFileWithEmptyOne) {
  // The old file is longer than the new one, so the test fails unless the target is emptied
  // although no chunk is written to it.
  drives.write('D', "WTELMORD/OLD.DLL", std::string(5000, 'o'));
  put_archive({{"\\WTELMORD\\OLD.DLL", ""}, {"\\WTELMORD\\NEXT.DLL", "n"}});
  extract_archive();

  EXPECT_EQ(rs().run_ok, 1);
  EXPECT_TRUE(drives.exists('D', "WTELMORD/OLD.DLL"));
  EXPECT_EQ(drives.read('D', "WTELMORD/OLD.DLL"), "");
  // NEXT.DLL gets its own byte only if the empty entry took nothing from the stream.
  EXPECT_EQ(drives.read('D', "WTELMORD/NEXT.DLL"), "n");
}

TEST_F(Extraction, ChunkOfExactlyTheBufferSizeIsCopiedWhole) {
  std::string full(16384, '\0');
  // The pattern runs through all 256 byte values before it repeats, so a shifted, lost or doubled
  // byte shows up in the comparison.
  for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<char>(i * 7);
  put_archive({{"\\WTELMORD\\FULL.BIN", full}, {"\\WTELMORD\\AFTER.BIN", "after"}});
  // A size equal to the buffer must not round up to 2 chunks, or the test would miss the boundary
  // it is meant for.
  ASSERT_EQ(chunks_for_size(full.size()), 1u);
  extract_archive();

  EXPECT_EQ(rs().run_ok, 1);
  EXPECT_EQ(drives.read('D', "WTELMORD/FULL.BIN"), full);
  EXPECT_EQ(drives.read('D', "WTELMORD/AFTER.BIN"), "after");
}

// Step 1 opens the stream, step 2 opens the directory and step 3 reads it. Code 2 stands for a
// missing file, code 100 for a read that ends too early.
TEST_F(Extraction, OpeningAndReadingFailuresNameTheStepAndCode) {
  struct Case {
    const char* what;
    bool stream, directory;
    std::size_t directory_length;
    std::string expected;
  };
  // A cut record still holds entry 1's name, which the step 3 report carries.
  const Case cases[] = {
      {"no data stream", false, true, 1891, report("1/2")},
      {"no directory file", true, false, 1891, report("2/2")},
      {"directory shorter than a record", true, true, 1000, report("3/100\\T")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted.ui.events.clear();
    // Files of the previous case would otherwise hide the missing file of this one.
    platform::erase_file("E:\\d_tmrD.000");
    platform::erase_file("E:\\d_tmrD.dat");
    if (c.directory)
      drives.write('E', "d_tmrD.000", directory_bytes({{"\\T", 1, 0}}).substr(0, c.directory_length));
    if (c.stream) drives.write('E', "d_tmrD.dat", encode_chunks("x"));
    // Set to success beforehand, so that the 0 checked below can only come from this run.
    rs().run_ok = 1;
    extract_archive();
    EXPECT_EQ(rs().run_ok, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{c.expected});
    EXPECT_FALSE(scripted.ui.wait_cursor);
  }
}

TEST_F(Extraction, CreationFailureIsReportedWithStepSixAndTheName) {
  put_archive({{"\\WTELMORD\\X.DLL", "x"}, {"\\WTELMORD\\Y.DLL", "y"}});
  // The fault is tied to one path, so the catalogue before it is still written and the program
  // start succeeds. The run must then stop at X.DLL and never reach Y.DLL.
  platform::inject_fault_on("D:\\WTELMORD\\X.DLL", 5);
  extract_archive();

  EXPECT_EQ(rs().run_ok, 0);
  EXPECT_EQ(rs().io_code, 5);
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "Probleme bei der Installation;Fehler :6/5\\WTELMORD\\X.DLL Bitte wenden Sie sich "
                "an KALVEN"});
  EXPECT_TRUE(drives.exists('D', "WTELMORD/TDB/text.txt"));  // earlier files stay
  EXPECT_FALSE(drives.exists('D', "WTELMORD/Y.DLL"));
}

TEST_F(Extraction, MissingTargetFolderIsPathNotFound) {
  put_archive({{"\\WTELMORD\\NOFOLDER\\X.DLL", "x"}});
  extract_archive();
  EXPECT_EQ(messages(), std::vector<std::string>{report("6/3\\WTELMORD\\NOFOLDER\\X.DLL")});
}

// A document viewer holding the file: a lock on another open file description.
struct HeldOpen {
  int fd;
  // flock belongs to the open file description, so the lock conflicts with the extraction's own
  // open even within one process. LOCK_NB makes a lock that is already taken fail the test instead
  // of hanging it. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
  // constructor.
  explicit HeldOpen(const std::string& host) : fd(::open(host.c_str(), O_RDONLY)) {
    EXPECT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  // Closing the only descriptor also releases the lock, so the tests read the file back after the
  // inner block has ended.
  ~HeldOpen() { ::close(fd); }
};

TEST_F(Extraction, LowerCasePdfHeldOpenIsLeftUnchangedAndLaterEntriesAreWritten) {
  drives.write('D', "WTELMORD/Handbuch.pdf", "old document");
  // 20000 bytes make two chunks, so skipping the entry means reading past more than one.
  put_archive({{"\\WTELMORD\\Handbuch.pdf", std::string(20000, 'n')},
               {"\\WTELMORD\\AFTER.DLL", "after"}});
  {
    HeldOpen viewer(drives.host('D', "WTELMORD/Handbuch.pdf"));
    extract_archive();
  }
  EXPECT_EQ(rs().run_ok, 1);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(drives.read('D', "WTELMORD/Handbuch.pdf"), "old document");
  // The skipped entry's chunks were read past: the next entry gets its own content.
  EXPECT_EQ(drives.read('D', "WTELMORD/AFTER.DLL"), "after");
}

// The tolerance depends on the case of the letters: "pdf" is passed over, while "PDF" and other
// names stop the run with code 32.
TEST_F(Extraction, HeldOpenFileIsAnErrorUnlessItsNameHoldsLowerCasePdf) {
  struct Case {
    const char* name;
    const char* host;
  };
  for (const Case c : {Case{"\\WTELMORD\\HANDBUCH.PDF", "WTELMORD/HANDBUCH.PDF"},
                       Case{"\\WTELMORD\\PROG.EXE", "WTELMORD/PROG.EXE"}}) {
    SCOPED_TRACE(c.name);
    scripted.ui.events.clear();
    drives.write('D', c.host, "old");
    put_archive({{c.name, "new"}});
    {
      HeldOpen other(drives.host('D', c.host));
      extract_archive();
    }
    EXPECT_EQ(rs().run_ok, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{report("6/32" + std::string(c.name))});
    EXPECT_EQ(drives.read('D', c.host), "old");
    // The first entry has brought the catalogue into service; it is closed so that the next round
    // can replace text.txt and open it afresh.
    close_catalogue();
  }
}

TEST_F(Extraction, NamesOutsideTheInstallFolderAreRefusedAndNothingIsWritten) {
  // Covers parent components, drive letters with and without a backslash, other folders, the root,
  // forward slashes, and the install folder's own name without a file below it.
  const char* names[] = {
      "\\WTELMORD\\..\\EVIL.DLL",  "\\WTELMORD\\TMR\\..\\..\\EVIL.DLL",
      "C:\\WTELMORD\\EVIL.DLL",    "C:EVIL.DLL",
      "\\OTHER\\EVIL.DLL",         "\\EVIL.DLL",
      "/WTELMORD/../EVIL.DLL",     "\\WTELMORD",
  };
  // These folders exist so that a name let through by mistake would really produce a file, instead
  // of failing with a missing path and passing the test.
  drives.mkdir('D', "OTHER");
  drives.mkdir('C', "WTELMORD");
  for (const char* name : names) {
    SCOPED_TRACE(name);
    scripted.ui.events.clear();
    put_archive({{name, "evil"}, {"\\WTELMORD\\LATER.DLL", "later"}});
    extract_archive();
    EXPECT_EQ(rs().run_ok, 0);
    // No fault is injected here: code 5 comes from the refusal itself.
    EXPECT_EQ(rs().io_code, 5);
    EXPECT_EQ(messages(), std::vector<std::string>{report("6/5" + std::string(name))});
    EXPECT_FALSE(drives.exists('D', "EVIL.DLL"));
    EXPECT_FALSE(drives.exists('D', "OTHER/EVIL.DLL"));
    EXPECT_FALSE(drives.exists('C', "EVIL.DLL"));
    EXPECT_FALSE(drives.exists('C', "WTELMORD/EVIL.DLL"));
    // A refused name ends the run, so even the valid entry behind it is not written.
    EXPECT_FALSE(drives.exists('D', "WTELMORD/LATER.DLL"));
    close_catalogue();
  }
}

TEST_F(Extraction, DamagedStreamStopsAtTheEntryWithoutWritingUnreadBytes) {
  const std::string cat = encode_chunks(small_catalogue());
  const std::string first = encode_chunks("first");
  struct Case {
    const char* what;
    std::string damaged;  // the stream part of entry 3
    uint16_t chunks;
    std::string left;     // what entry 3's file holds afterwards
  };
  // A chunk is written only once it has been read completely, so 3 of 10 bytes leave an empty
  // file, while a complete first chunk stays when the second is missing. The last case states
  // 16385 bytes, one more than the buffer holds, and is refused although the stream has them all.
  const Case cases[] = {
      {"ends inside the content", chunk("abc", 10), 1, ""},
      {"ends inside the length", std::string(1, '\x05'), 1, ""},
      {"ends before the second chunk", chunk("whole", 5), 2, "whole"},
      {"chunk longer than the buffer", chunk(std::string(16385, 'z'), 16385), 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted.ui.events.clear();
    put_raw(directory_bytes({{catalogue_name, 1, 0},
                             {"\\WTELMORD\\FIRST.DLL", 1, 0},
                             {"\\WTELMORD\\CUT.DLL", c.chunks, 0},
                             {"\\WTELMORD\\NEVER.DLL", 1, 0}}),
            cat + first + c.damaged);
    extract_archive();
    EXPECT_EQ(rs().run_ok, 0);
    // All four kinds of damage give the same code 100 and name the entry at which the stream
    // broke.
    EXPECT_EQ(messages(), std::vector<std::string>{report("6/100\\WTELMORD\\CUT.DLL")});
    EXPECT_EQ(drives.read('D', "WTELMORD/FIRST.DLL"), "first");
    EXPECT_EQ(drives.read('D', "WTELMORD/CUT.DLL"), c.left);
    EXPECT_FALSE(drives.exists('D', "WTELMORD/NEVER.DLL"));
    close_catalogue();
    // Removed so that the next case cannot be judged by the file this one left behind.
    platform::erase_file("D:\\WTELMORD\\CUT.DLL");
  }
}

TEST_F(Extraction, CountAboveThirtyWritesNothing) {
  std::string dir = directory_bytes({{catalogue_name, 1, 0}});
  // The first byte of the record is the entry count; 31 is one above the limit. The count is
  // checked before any entry is handled, so the report has no name and even the valid first entry
  // is not written.
  dir[0] = 31;
  put_raw(dir, encode_chunks(small_catalogue()));
  extract_archive();
  EXPECT_EQ(rs().run_ok, 0);
  EXPECT_EQ(messages(), std::vector<std::string>{report("6/100")});
  EXPECT_FALSE(drives.exists('D', "WTELMORD/TDB/text.txt"));
}

TEST_F(Extraction, FailedProgramStartAfterTheFirstEntryStopsWithItsOwnMessageOnly) {
  // The first entry is no catalogue: the runtime cannot come into service.
  std::vector<ArchiveEntry> entries{{"\\WTELMORD\\TDB\\text.txt", 1, 0},
                                    {"\\WTELMORD\\LATER.DLL", 1, 0}};
  // Both chunks are well formed; only the content of the first is unusable, so the failure comes
  // from the program start and not from reading the archive.
  put_raw(directory_bytes(entries), encode_chunks("not a catalogue") + encode_chunks("later"));
  extract_archive();
  EXPECT_EQ(rs().run_ok, 0);
  // Exactly one box means the extraction does not add its own report to the program start's
  // message. It is an ASSERT because the next line reads the first element.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind("DATEIEN fehlen", 0), 0u) << messages()[0];
  EXPECT_FALSE(drives.exists('D', "WTELMORD/LATER.DLL"));
  EXPECT_FALSE(scripted.ui.wait_cursor);
}

TEST_F(Extraction, DocumentsFollowTheLastEntry) {
  drives.write('E', "TELMOR-Handbuch.pdf", "handbook");
  drives.write('E', "Ratgeber für Vereinsbuchführung.pdf", "guide");
  // The archive holds the catalogue alone, so both documents can only have come from their
  // separate copy after the last entry.
  put_archive({});
  extract_archive();
  EXPECT_EQ(rs().run_ok, 1);
  EXPECT_EQ(drives.read('D', "WTELMORD/TELMOR-Handbuch.pdf"), "handbook");
  EXPECT_EQ(drives.read('D', "WTELMORD/Ratgeber für Vereinsbuchführung.pdf"), "guide");
}

}  // namespace
