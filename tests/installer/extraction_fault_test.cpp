// Every file operation of an extraction (with the documents and the example set) failed in turn,
// once and from then on: the run reports success only for a whole installation, reports every
// failure it does not tolerate, and writes nowhere but \WTELMORD and drive C's backup folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "installer/archive_format.h"
#include "installer/extraction.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/system.h"
#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/run_state.h"
#include "tests/support/fault_loop.h"
#include "tests/support/give_up_ui.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace fs = std::filesystem;

namespace {

// One archive member: the DOS path written into the directory and the exact bytes its file must
// hold after a successful run.
struct Entry {
  std::string name, content;
};

// The catalogue stands first because the extraction brings the runtime into service right after
// its first entry.
const std::vector<Entry> entries = {
    {"\\WTELMORD\\TDB\\text.txt",
     encode_catalogue({{'E', 9603, "E/A-Fehler"}, {'F', 1, "f"}, {'H', 1, "h"}, {'I', 9601, "Platz $$$"},
                       {'K', 1, "k"}, {'T', 9610, "Ende"}, {'U', 2300, "u"}})},
    {"\\WTELMORD\\PROG.EXE", std::string(40000, 'p')},  // three chunks
    {"\\WTELMORD\\BILDER\\a.jpg", "picture"},
};

// Directories are left out, so an empty folder never counts as something written. The root must
// exist, because the iterator throws on a missing one.
std::set<std::string> files_below(const std::string& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

TEST(ExtractionFaults, SuccessOnlyWhenWholeAndNothingOutsideTheInstallation) {
  TempDrives drives("CDE");
  GiveUpUi ui;
  ui.install();
  std::vector<ArchiveEntry> dir;
  std::string stream;
  for (const auto& e : entries) {
    // The stream carries neither names nor separators, so its chunks must follow in the same order
    // as the directory entries.
    dir.push_back({e.name, static_cast<uint16_t>(chunks_for_size(e.content.size())), 0});
    stream += encode_chunks(e.content);
  }
  const ArchiveDirectoryRecord record = encode_directory(dir);
  drives.write('E', "d_tmrD.000", std::string(record.begin(), record.end()));
  drives.write('E', "d_tmrD.dat", stream);
  drives.write('E', "TELMOR-Handbuch.pdf", "handbook");
  drives.write('E', "TMR00000.W01", "set directory");
  drives.write('E', "TMR00000.001", "set data");
  const std::set<std::string> medium_before = files_below(drives.host('E'));

  auto prepare = [&] {
    // Each run starts from empty target drives; files left by the previous run could otherwise
    // make a failed one look whole.
    fs::remove_all(drives.host('C'));
    fs::remove_all(drives.host('D'));
    for (const char* f : {"WTELMORD/TMR", "WTELMORD/TDB", "WTELMORD/SPOOL", "WTELMORD/BILDER"})
      drives.mkdir('D', f);
    // Recreates the bare root of C, which the listing in the check needs even when nothing was
    // written there.
    drives.mkdir('C', "");
    // The reset comes before the current drive and the source folder are set, so that it cannot
    // undo them.
    reset_everything();
    ASSERT_EQ(platform::set_current_dir("D:\\"), 0);
    rs().source_dir = "E:\\\\";
    ui.events.clear();
  };
  auto job = [&] { extract_archive(); };
  auto check = [&](const FaultRun& run) {
    EXPECT_FALSE(run.stopped) << "the extraction stopped the program";
    for (const auto& f : files_below(drives.host('D')))
      EXPECT_EQ(f.rfind("WTELMORD/", 0), 0u) << "written outside \\WTELMORD: " << f;
    for (const auto& f : files_below(drives.host('C')))
      EXPECT_EQ(f.rfind("WSICH-TELMORD/TMR00000.", 0), 0u) << "written on C: " << f;
    EXPECT_EQ(files_below(drives.host('E')), medium_before);
    const auto boxes = ui.of_kind("message_box");
    // Only the archive entries are compared, so a run whose document copy failed may still count
    // as a success.
    if (rs().run_ok == 1) {
      for (const auto& e : entries) {
        std::string rel = e.name.substr(1);
        std::replace(rel.begin(), rel.end(), '\\', '/');
        EXPECT_EQ(drives.read('D', rel), e.content) << e.name << " reported whole but is not";
      }
      EXPECT_TRUE(boxes.empty());
    } else {
      // Either the extraction's own report or program_start's message: never silence.
      ASSERT_EQ(boxes.size() + ui.of_kind("info").size(), 1u);
      // Only the extraction's own report has this start, and it must then also carry the closing
      // sentence.
      if (!boxes.empty() && boxes[0].text.rfind("Probleme bei der Installation;Fehler :", 0) == 0) {
        EXPECT_NE(boxes[0].text.find(" Bitte wenden Sie sich an KALVEN"), std::string::npos);
      }
    }
    // Handlers registered during one run must not pile up over the many runs of the loop.
    platform::clear_termination_handlers();
  };
  const int64_t ops = fault_loop(prepare, job, check, platform::access_denied);
  // Guards against a loop that passes because it hardly reached any file operation.
  EXPECT_GT(ops, 20);
  // The UI was installed by hand, so it is taken out here before the local object ends.
  ScriptedUi::uninstall();
}

}  // namespace
