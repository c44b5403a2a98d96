// The whole installation run on the demonstration medium, with the scripted user interface:
// first installation, second run, installation on D, conversion of old data, and the ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/data_files.h"
#include "installer/archive_format.h"
#include "installer/install_run.h"
#include "tests/installer/press_ok.h"
#include "platform/filesys.h"
#include "runtime/catalogue.h"
#include "runtime/run_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"
#include "tools/demo_data.h"

namespace fs = std::filesystem;

namespace {

const std::string medium = std::string(TELMOR_BUILD_DIR) + "/medium/demo";

const char* const documents[] = {"TELMOR-Handbuch.pdf", "Informationen zu TELMOR-Demo.pdf",
                                 "Ratgeber für Vereinsbuchführung.pdf",
                                 "Struktur des Kontenrahmens.pdf"};

std::string read_host(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InstallRoad : public testing::Test {
 protected:
  TempDrives drives{"CD"};
  ScopedScriptedUi scripted;

  void SetUp() override {
    close_catalogue();
    fs::create_directory_symlink(medium, drives.table() + "/e:");
    rs().source_dir = "E:\\\\";
  }
  void TearDown() override { close_catalogue(); }

  int press_ok(const std::string& letter) { return ::press_ok(scripted.ui, letter); }
  // Captions of the information windows, in order: "(9415)", "(32)", ...
  std::vector<std::string> info_numbers() const {
    std::vector<std::string> out;
    for (const auto& e : scripted.ui.of_kind("info")) out.push_back(e.caption.substr(e.caption.rfind('(')));
    return out;
  }
  std::vector<std::string> messages() const { return message_boxes(scripted.ui); }
  void expect_demo_data(char drive) const {
    for (const auto& [name, bytes] : make_demo_data())
      EXPECT_EQ(drives.read(drive, "WTELMORD/TMR/" + name), bytes) << name;
  }
  void expect_medium_installed(char drive) const {
    std::string dir = read_host(medium + "/d_tmrD.000"), stream = read_host(medium + "/d_tmrD.dat");
    ArchiveReport report = check_archive(dir, stream);
    ASSERT_TRUE(report.problems.empty());
    ArchiveDirectoryRecord record{};
    std::copy(dir.begin(), dir.begin() + record.size(), record.begin());
    ArchiveDirectory d = decode_archive_directory(record);
    std::size_t pos = 0;
    for (uint8_t k = 0; k < d.count; ++k) {
      std::string content;
      for (uint16_t c = 0; c < d.entries[k].chunk_count; ++c) {
        std::size_t len = static_cast<uint8_t>(stream[pos]) | (static_cast<uint8_t>(stream[pos + 1]) << 8);
        content += stream.substr(pos + 2, len);
        pos += 2 + len;
      }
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
  fs::last_write_time(drives.host('C', "WTELMORD/TMR/TEICH.DAT"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  const auto stamp = fs::last_write_time(drives.host('C', "WTELMORD/TMR/TEICH.DAT"));

  close_catalogue();
  reset_everything();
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
  EXPECT_FALSE(drives.exists('C', "WTELMORD"));
  expect_demo_data('D');
  EXPECT_TRUE(scripted.ui.saw("status", "auf Laufwerk D"));
}

TEST_F(InstallRoad, OlderDataOnDAreConvertedAndNotReplaced) {
  // An installation of data version "1.1": the demo files with the old version mark.
  for (auto [name, bytes] : make_demo_data()) {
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
  std::string stamm = drives.read('D', "WTELMORD/TMR/STAMM.DAT");
  MasterRecord m{};
  std::copy(stamm.begin(), stamm.begin() + m.size(), m.begin());
  EXPECT_EQ(get_data_version(m), "2.01");
  EXPECT_EQ(get_backup_note_on(m), 1);
}

TEST_F(InstallRoad, AMasterFileWithoutAWholeRecordStopsAtItsRead) {
  drives.write('D', "WTELMORD/TMR/stamm.dat", std::string(100, 'x'));
  scripted.ui.answer("info");  // the fatal message
  EXPECT_EQ(press_ok("D"), 2);
  ASSERT_EQ(scripted.ui.of_kind("info").size(), 1u);
  EXPECT_NE(scripted.ui.of_kind("info")[0].text.find("   2:100"), std::string::npos);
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

}  // namespace
