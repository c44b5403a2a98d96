// The whole installation run on the demonstration medium, with the scripted user interface:
// first installation, second run, installation on D, conversion of old data, and the ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/data_files.h"
#include "installer/archive_format.h"
#include "installer/install_run.h"
#include "tests/installer/press_ok.h"
#include "platform/fault.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "runtime/catalogue.h"
#include "runtime/run_state.h"
#include "tests/support/give_up_ui.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"
#include "tools/demo_data.h"

namespace fs = std::filesystem;

namespace {

// The demonstration medium as the build leaves it. The expected contents are read from here at run
// time, so the tests hold no copy of them.
const std::string medium = std::string(TELMOR_BUILD_DIR) + "/medium/demo";

// These lie on the medium as loose files beside the archive. The walk over the archive does not
// reach them, so expect_medium_installed compares them separately.
const char* const documents[] = {"TELMOR-Handbuch.pdf", "Informationen zu TELMOR-Demo.pdf",
                                 "Ratgeber für Vereinsbuchführung.pdf",
                                 "Struktur des Kontenrahmens.pdf"};

// Reads in binary so that no byte is changed. A path that cannot be opened gives an empty string,
// because the iterator of a failed stream equals the end iterator at once.
std::string read_host(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Drives C and D are fresh folders for each test, and E is a link to the medium. A test gives its
// answers before press_ok, because the run goes through to its exit within that one call, and
// afterwards reads the recorded events.
class InstallRoad : public testing::Test {
 protected:
  TempDrives drives{"CD"};
  ScopedScriptedUi scripted;

  void SetUp() override {
    fs::create_directory_symlink(medium, drives.table() + "/e:");
    // At run time the string is E: followed by two backslashes, as each pair in the literal stands
    // for one.
    rs().source_dir = "E:\\\\";
  }

  // The leading :: is needed: inside the class the plain name finds only this member, which hides
  // the free function with two parameters.
  int press_ok(const std::string& letter) { return ::press_ok(scripted.ui, letter); }
  // Captions of the information windows, in order: "(9415)", "(32)", ...
  std::vector<std::string> info_numbers() const {
    std::vector<std::string> out;
    // Cuts from the last opening bracket: "Information  (9415)" gives "(9415)". A caption without
    // a bracket would make substr throw, which fails the test.
    for (const auto& e : scripted.ui.of_kind("info")) out.push_back(e.caption.substr(e.caption.rfind('(')));
    return out;
  }
  std::vector<std::string> messages() const { return message_boxes(scripted.ui); }
  void expect_demo_data(char drive) const {
    for (const auto& [name, bytes] : make_demo_data())
      EXPECT_EQ(drives.read(drive, "WTELMORD/TMR/" + name), bytes) << name;
  }
  // Works out from the medium's archive what each installed file must hold, without calling the
  // setup's extraction. The ASSERT leaves only this helper: the calling test goes on after it,
  // though it is marked as failed.
  void expect_medium_installed(char drive) const {
    std::string dir = read_host(medium + "/d_tmrD.000"), stream = read_host(medium + "/d_tmrD.dat");
    ArchiveReport report = check_archive(dir, stream);
    ASSERT_TRUE(report.problems.empty());
    ArchiveDirectoryRecord record{};
    // Reads record.size() bytes from `dir`, so it needs a directory file of at least that length
    // and comes after the check of the archive.
    std::copy(dir.begin(), dir.begin() + record.size(), record.begin());
    ArchiveDirectory d = decode_archive_directory(record);
    // The chunks of all entries follow one another in a single stream, so the position runs on
    // from entry to entry and must not be set back.
    std::size_t pos = 0;
    for (uint8_t k = 0; k < d.count; ++k) {
      std::string content;
      for (uint16_t c = 0; c < d.entries[k].chunk_count; ++c) {
        // Each chunk starts with its length in two bytes, low byte first: 0x28 0x23 gives 0x2328,
        // or 9000. Without the casts a byte from 0x80 up could count as negative and spoil the
        // sum.
        std::size_t len = static_cast<uint8_t>(stream[pos]) | (static_cast<uint8_t>(stream[pos + 1]) << 8);
        content += stream.substr(pos + 2, len);
        pos += 2 + len;
      }
      // Dropping the leading backslash makes the name relative to the drive's root:
      // "\WTELMORD\TDB\text.txt" is looked up as "WTELMORD/TDB/text.txt".
      std::string rel = to_utf8(d.entries[k].name.substr(1));
      std::replace(rel.begin(), rel.end(), '\\', '/');
      EXPECT_EQ(drives.read(drive, rel), content) << rel;
    }
    for (const char* doc : documents)
      EXPECT_EQ(drives.read(drive, std::string("WTELMORD/") + doc), read_host(medium + "/" + doc)) << doc;
  }
};

TEST_F(InstallRoad, FirstInstallationOnCRestoresTheDemonstrationData) {
  scripted.ui.answer("info");  // the restore's report
  scripted.ui.answer("info");  // I32
  EXPECT_EQ(press_ok("C"), 0);
  // Comparing the whole list fixes the order as well as the number of windows: an extra message
  // fails here just as a missing one does.
  EXPECT_EQ(info_numbers(), (std::vector<std::string>{"(9415)", "(32)"}));
  EXPECT_TRUE(messages().empty());
  expect_medium_installed('C');
  for (const char* set : {"TMR00000.W01", "TMR00000.001"})
    EXPECT_EQ(drives.read('C', std::string("WSICH-TELMORD/") + set), read_host(medium + "/" + set));
  expect_demo_data('C');
  EXPECT_EQ(drives.read('C', "WTELMORD/ss.dat"), std::string(24, '\0'));
  EXPECT_TRUE(scripted.ui.of_kind("question").empty());  // unattended: no prompt for the medium
  EXPECT_TRUE(scripted.ui.of_kind("conversion_window").empty());
  ASSERT_EQ(scripted.ui.of_kind("backup_window").size(), 1u);
  EXPECT_EQ(scripted.ui.of_kind("closing").size(), 1u);
  EXPECT_TRUE(scripted.ui.saw("status", "Sie finden die Programme im Ordner \\WTELMORD auf Laufwerk C"));
}

TEST_F(InstallRoad, ASecondRunKeepsTheDataAndRestoresNothing) {
  scripted.ui.answer("info");
  scripted.ui.answer("info");
  ASSERT_EQ(press_ok("C"), 0);
  // Moves the file's time back an hour, so that a rewrite would show as a clearly newer time even
  // where the file system keeps coarse times.
  fs::last_write_time(drives.host('C', "WTELMORD/TMR/TEICH.DAT"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Read back instead of computed, since the file system may round the time it stores.
  const auto stamp = fs::last_write_time(drives.host('C', "WTELMORD/TMR/TEICH.DAT"));

  reset_everything();
  // Without this the first run's (9415) would still stand in the list and look like a second
  // restore.
  scripted.ui.events.clear();
  rs().source_dir = "E:\\\\";
  scripted.ui.answer("info");  // I32 only
  EXPECT_EQ(press_ok("C"), 0);
  EXPECT_EQ(info_numbers(), (std::vector<std::string>{"(32)"}));
  EXPECT_TRUE(scripted.ui.of_kind("backup_window").empty());
  EXPECT_TRUE(scripted.ui.of_kind("conversion_window").empty());
  expect_demo_data('C');
  EXPECT_EQ(fs::last_write_time(drives.host('C', "WTELMORD/TMR/TEICH.DAT")), stamp);
}

TEST_F(InstallRoad, InstallingOnDRestoresFromTheSetCopiedToC) {
  scripted.ui.answer("info");
  scripted.ui.answer("info");
  EXPECT_EQ(press_ok("D"), 0);
  EXPECT_EQ(info_numbers(), (std::vector<std::string>{"(9415)", "(32)"}));
  expect_medium_installed('D');
  EXPECT_TRUE(drives.exists('C', "WSICH-TELMORD/TMR00000.001"));
  // Only the backup set goes to C here; the program folder must not appear on a drive the user did
  // not choose.
  EXPECT_FALSE(drives.exists('C', "WTELMORD"));
  expect_demo_data('D');
  EXPECT_TRUE(scripted.ui.saw("status", "auf Laufwerk D"));
}

TEST_F(InstallRoad, OlderDataOnDAreConvertedAndNotReplaced) {
  // An installation of data version "1.1": the demo files with the old version mark.
  for (auto [name, bytes] : make_demo_data()) {
    // The version mark is in the master file alone, so the other files are written unchanged. The
    // loop variables are copies and may be edited freely.
    if (name == "STAMM.DAT") {
      MasterRecord m{};
      std::copy(bytes.begin(), bytes.end(), m.begin());
      set_data_version(m, "1.1");
      bytes.assign(m.begin(), m.end());
    }
    drives.write('D', "WTELMORD/TMR/" + name, bytes);
  }
  scripted.ui.answer("info");  // I32
  EXPECT_EQ(press_ok("D"), 0);
  EXPECT_EQ(info_numbers(), (std::vector<std::string>{"(32)"}));
  EXPECT_TRUE(scripted.ui.of_kind("backup_window").empty());
  EXPECT_EQ(scripted.ui.of_kind("conversion_window").size(), 1u);
  std::string master = drives.read('D', "WTELMORD/TMR/STAMM.DAT");
  MasterRecord m{};
  // Takes just the record at the start of the file, which therefore must be at least that long.
  std::copy(master.begin(), master.begin() + m.size(), m.begin());
  EXPECT_EQ(get_data_version(m), "2.01");
  EXPECT_EQ(get_backup_note_on(m), 1);
}

TEST_F(InstallRoad, AMasterFileWithoutAWholeRecordStopsAtItsRead) {
  drives.write('D', "WTELMORD/TMR/stamm.dat", std::string(100, 'x'));
  scripted.ui.answer("info");  // the fatal message
  // A fatal stop ends with status 2, whereas a cancelled installation ends with 0 like a finished
  // one.
  EXPECT_EQ(press_ok("D"), 2);
  ASSERT_EQ(scripted.ui.of_kind("info").size(), 1u);
  // The message has the one form of every fatal stop; the file is named in the log only.
  EXPECT_EQ(scripted.ui.of_kind("info")[0].text,
            "Schwerer Fehler beim Dateizugriff (Schritt:Code)    2:100");
  ASSERT_EQ(scripted.ui.of_kind("note").size(), 1u);
  // The file was planted as stamm.dat but is reported as STAMM.DAT: the run finds it whatever the
  // case of its name.
  EXPECT_EQ(scripted.ui.of_kind("note")[0].text, "fatal stop at step 2, code 100: STAMM.DAT");
  // The unreadable file must stay as it was, and with no TEICH.DAT beside it nothing was restored
  // over the user's data.
  EXPECT_EQ(drives.read('D', "WTELMORD/TMR/stamm.dat"), std::string(100, 'x'));
  EXPECT_FALSE(drives.exists('D', "WTELMORD/TMR/TEICH.DAT"));
  EXPECT_TRUE(scripted.ui.of_kind("backup_window").empty());
  EXPECT_TRUE(scripted.ui.of_kind("closing").empty());
}

TEST_F(InstallRoad, AFailedRestoreEndsAsCancelledInstallation) {
  // Another folder as medium: the archive and documents, but no example set.
  fs::remove(drives.table() + "/e:");
  drives.add_drive('E');
  for (const char* f : {"d_tmrD.000", "d_tmrD.dat"}) drives.write('E', f, read_host(medium + "/" + f));
  scripted.ui.answer("info", WindowResult::cancel);  // no set on C: I9910, cancelled
  scripted.ui.answer("info");                        // I9408
  EXPECT_EQ(press_ok("C"), 0);
  EXPECT_EQ(info_numbers(), (std::vector<std::string>{"(9910)", "(9408)"}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"Installation abgebrochen"}));
  EXPECT_FALSE(drives.exists('C', "WTELMORD/TMR/STAMM.DAT"));
  EXPECT_EQ(scripted.ui.of_kind("closing").size(), 1u);
}

// A first installation stopped at each file operation in turn (from there on nothing reaches the
// disk, as after a kill), then run again normally: the second run ends with the whole
// installation and the set's data, never with I32 over missing or cut data. Before, a run stopped
// after STAMM.DAT was restored left the rerun to skip the restore.
TEST(InstallCrash, EveryStoppedFirstInstallationIsRepairedByTheNextRun) {
  const auto demo = make_demo_data();
  // The loop has no bound of its own, since the number of operations is not known beforehand. If a
  // whole run takes 300, pass 301 is the first whose fault is never reached; ops is then 300,
  // below n, and the loop ends after that pass's checks.
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << "stopped at operation " << n);
    TempDrives drives{"CD"};
    fs::create_directory_symlink(medium, drives.table() + "/e:");
    GiveUpUi ui;
    ui.install();
    rs().source_dir = "E:\\\\";
    platform::reset_faults();
    platform::inject_fault_at(n, platform::not_ready, true);
    const int status = press_ok(ui, "C");
    // Taken before the faults are reset, so that it is the count of the run just stopped.
    const int64_t ops = platform::file_op_count();
    platform::reset_faults();
    // The second run must start as a new process would, without the injected error or a catalogue
    // still open from the first.
    platform::clear_io_result();
    close_catalogue();
    // Status 0 does not prove success, because a cancelled run also returns it; the last
    // information window has to be I32 too. If a stopped run does claim success, its data must
    // already be whole.
    const bool ended_with_i32 = status == 0 && !ui.of_kind("info").empty() &&
                                ui.of_kind("info").back().caption.find("(32)") != std::string::npos;
    if (ended_with_i32) {
      for (const auto& [name, bytes] : demo)
        ASSERT_EQ(drives.read('C', "WTELMORD/TMR/" + name), bytes) << "I32 over " << name;
    }

    reset_everything();
    GiveUpUi again;
    again.install();
    rs().source_dir = "E:\\\\";
    ASSERT_EQ(press_ok(again, "C"), 0);
    close_catalogue();
    ASSERT_FALSE(again.of_kind("info").empty());
    EXPECT_NE(again.of_kind("info").back().caption.find("(32)"), std::string::npos);
    for (const auto& [name, bytes] : demo)
      ASSERT_EQ(drives.read('C', "WTELMORD/TMR/" + name), bytes) << name;
    // No file with a "~" before a data file's name may be left behind by either run.
    for (const auto& [name, bytes] : demo) EXPECT_FALSE(drives.exists('C', "WTELMORD/TMR/~" + name));
    ScriptedUi::uninstall();
    reset_everything();
    if (ops < n) break;
    // Stops a run whose operation count keeps growing with n, which would otherwise loop for ever.
    ASSERT_LT(n, 5000) << "the installation does not end";
  }
}

// Links and FIFOs planted on the target drive: nothing outside the drive changes, nothing hangs,
// and the installation either completes around them or ends with a message.
TEST(InstallPlanted, LinksAndFifosNeitherLeakNorHang) {
  const std::string outside_name = "outside";
  enum class Kind { link, dangling, fifo };
  const struct {
    const char* what;
    const char* drive_path;  // on drive C
    Kind kind;
    bool whole;  // the installation completes with the demonstration data
  } cases[] = {
      {"link at an archive entry", "WTELMORD/TDB/text.txt", Kind::link, true},
      {"link at ss.dat", "WTELMORD/ss.dat", Kind::link, true},
      {"link at a data file", "WTELMORD/TMR/TEICH.DAT", Kind::link, true},
      {"dangling link at a data file", "WTELMORD/TMR/PP.DAT", Kind::dangling, true},
      {"dangling link at a document", "WTELMORD/TELMOR-Handbuch.pdf", Kind::dangling, true},
      {"FIFO as the master file", "WTELMORD/TMR/STAMM.DAT", Kind::fifo, true},
      {"FIFO as a data file", "WTELMORD/TMR/HALLE.DAT", Kind::fifo, true},
      {"FIFO as the example set's data file", "WSICH-TELMORD/TMR00000.001", Kind::fifo, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrives drives{"CD"};
    fs::create_directory_symlink(medium, drives.table() + "/e:");
    // Lies beside the drives but belongs to none of them, so any change in it must have come
    // through a planted link.
    const fs::path outside = fs::path(drives.root()) / outside_name;
    fs::create_directories(outside);
    std::ofstream(outside / "victim") << "victim";
    const fs::path planted = drives.host('C', c.drive_path);
    fs::create_directories(planted.parent_path());
    // The two kinds of link catch different leaks: writing through the first would change the
    // victim's text, while writing through the dangling one would create a new file.
    if (c.kind == Kind::link) fs::create_symlink(outside / "victim", planted);
    if (c.kind == Kind::dangling) fs::create_symlink(outside / "created", planted);
    // A plain open of a FIFO waits until another process opens the other end. Nobody does so here,
    // so a run that opened it that way would hang.
    if (c.kind == Kind::fifo) {
      ASSERT_EQ(mkfifo(planted.c_str(), 0644), 0);
    }
    GiveUpUi ui;
    ui.install();
    rs().source_dir = "E:\\\\";
    const int status = press_ok(ui, "C");
    close_catalogue();
    EXPECT_EQ(read_host((outside / "victim").string()), "victim");
    EXPECT_FALSE(fs::exists(outside / "created"));
    // Exactly one entry, the victim: this also catches a file created under a name the test did
    // not foresee.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    if (c.whole) {
      EXPECT_EQ(status, 0);
      ASSERT_FALSE(ui.of_kind("info").empty());
      EXPECT_NE(ui.of_kind("info").back().caption.find("(32)"), std::string::npos);
      for (const auto& [name, bytes] : make_demo_data())
        EXPECT_EQ(drives.read('C', "WTELMORD/TMR/" + name), bytes) << name;
    } else {
      // Ends with a message, never with I32.
      const bool i32 = !ui.of_kind("info").empty() &&
                       ui.of_kind("info").back().caption.find("(32)") != std::string::npos;
      EXPECT_FALSE(status == 0 && i32);
    }
    ScriptedUi::uninstall();
    reset_everything();
  }
}

}  // namespace
