// A run that does not succeed leaves the previous installation as it was. Every file operation of
// an upgrade (an older installation on C, the demonstration medium's newer one over it) and of a
// first installation failed in turn, once and from then on: after each run the installation is
// whole, the old one or the new one, never a mix, and the run ends as it is specified to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "installer/archive_format.h"
#include "installer/program_files.h"
#include "platform/drives.h"
#include "platform/fault.h"
#include "platform/io_result.h"
#include "platform/system.h"
#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/run_state.h"
#include "tests/installer/press_ok.h"
#include "tests/support/fault_loop.h"
#include "tests/support/give_up_ui.h"
#include "tests/support/test_drives.h"

namespace fs = std::filesystem;

namespace {

const std::string new_medium = std::string(TELMOR_BUILD_DIR) + "/medium/demo";

std::string read_host(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Files = std::vector<std::pair<std::string, std::string>>;  // archive name, content

Files read_archive(const std::string& folder) {
  const std::string dir = read_host(folder + "/d_tmrD.000"),
                    stream = read_host(folder + "/d_tmrD.dat");
  ArchiveDirectoryRecord record{};
  std::copy(dir.begin(), dir.begin() + record.size(), record.begin());
  const ArchiveDirectory d = decode_archive_directory(record);
  Files files;
  std::size_t pos = 0;
  for (uint8_t k = 0; k < d.count; ++k) {
    std::string content;
    for (uint16_t c = 0; c < d.entries[k].chunk_count; ++c) {
      const std::size_t len =
          static_cast<uint8_t>(stream[pos]) | (static_cast<uint8_t>(stream[pos + 1]) << 8);
      content += stream.substr(pos + 2, len);
      pos += 2 + len;
    }
    files.emplace_back(d.entries[k].name, content);
  }
  return files;
}

void write_archive(const std::string& folder, const Files& files) {
  std::vector<ArchiveEntry> entries;
  std::string stream;
  for (const auto& [name, content] : files) {
    entries.push_back({name, static_cast<uint16_t>(chunks_for_size(content.size())), 0});
    stream += encode_chunks(content);
  }
  const ArchiveDirectoryRecord record = encode_directory(entries);
  write_host_file(folder + "/d_tmrD.000", std::string(record.begin(), record.end()));
  write_host_file(folder + "/d_tmrD.dat", stream);
}

// The older medium: the same example set, other documents, and an archive whose files have other
// contents (the catalogue another closing text), without the new version's last file and with
// one of its own.
void make_old_medium(const std::string& folder) {
  fs::create_directories(folder);
  for (const auto& e : fs::directory_iterator(new_medium))
    if (e.is_regular_file()) fs::copy_file(e.path(), folder + "/" + e.path().filename().string());
  Files files = read_archive(new_medium);
  ASSERT_GE(files.size(), 3u);
  CatalogueDecode catalogue = decode_catalogue(files[0].second);
  for (auto& r : catalogue.records)
    if (r.kind == 'T' && r.number == 9610) r.text = "Alte Version";
  files[0].second = encode_catalogue(catalogue.records);
  for (std::size_t k = 1; k < files.size(); ++k)
    files[k].second = "old " + files[k].second.substr(0, 3000);
  files.pop_back();
  files.emplace_back("\\WTELMORD\\ALT.DLL", "only in the old version");
  write_archive(folder, files);
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".pdf")
      write_host_file(e.path().string(), "old " + e.path().filename().string());
}

// The files below `root`, by relative path, with their bytes; lock files are no part of it.
std::map<std::string, std::string> files_below(const std::string& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory() && e.path().filename() != ".telmor.lock")
      out[fs::relative(e.path(), root).string()] =
          e.is_symlink() ? "link" : read_host(e.path().string());
  return out;
}

std::vector<std::string> difference(const std::map<std::string, std::string>& a,
                                    const std::map<std::string, std::string>& b) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) out.push_back(name);
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) out.push_back(name);
  return out;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += n + " ";
  return s;
}

// Whether every line of `part` is a line of `whole`.
bool lines_within(const std::string& part, const std::string& whole) {
  std::size_t start = 0;
  for (std::size_t end; (end = part.find('\n', start)) != std::string::npos; start = end + 1)
    if (whole.find(part.substr(start, end - start + 1)) == std::string::npos) return false;
  return true;
}

bool ended_with_i32(const ScriptedUi& ui, int status) {
  return status == 0 && !ui.of_kind("info").empty() &&
         ui.of_kind("info").back().caption.find("(32)") != std::string::npos;
}

// The run ended as a success: I32 shown (or meant to be, when the catalogue failed to give it),
// never "Installation abgebrochen".
bool succeeded(const ScriptedUi& ui, int status) {
  if (status != 0 || rs().run_ok != 1) return false;
  const std::vector<std::string> boxes = message_boxes(ui);
  EXPECT_TRUE(std::find(boxes.begin(), boxes.end(), "Installation abgebrochen") == boxes.end());
  return true;
}

// A failed run ends as specified: the fatal stop, or "Installation abgebrochen" after the
// extraction's report or program_start's message, if any.
void expect_specified_failure(const ScriptedUi& ui, int status) {
  if (status == 2) return;
  EXPECT_EQ(status, 0);
  const std::vector<std::string> boxes = message_boxes(ui);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Installation abgebrochen");
  for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
    if (boxes[i].rfind("Probleme bei der Installation;Fehler :", 0) == 0)
      EXPECT_NE(boxes[i].find(" Bitte wenden Sie sich an KALVEN"), std::string::npos) << boxes[i];
}

// Drives C (the target, and the example set's drive) and E (the medium); `tree` is C's content
// before each run.
class Rollback : public testing::Test {
 protected:
  TempDrives drives{"C"};
  GiveUpUi ui;
  int status = -1;  // of the last run

  void SetUp() override { ui.install(); }
  void TearDown() override {
    ScriptedUi::uninstall();
    reset_everything();
  }
  void use_medium(const std::string& folder) {
    fs::remove(drives.table() + "/e:");
    fs::create_directory_symlink(folder, drives.table() + "/e:");
  }
  void start_run(const std::map<std::string, std::string>& tree) {
    fs::remove_all(drives.host('C'));
    fs::create_directories(drives.host('C'));
    for (const auto& [rel, bytes] : tree) write_host_file(drives.host('C', rel), bytes);
    close_kept_files();
    reset_everything();
    rs().source_dir = "E:\\\\";
    ui.events.clear();
  }
  void press() { status = press_ok(ui, "C"); }
  int run(const std::map<std::string, std::string>& tree) {
    start_run(tree);
    press();
    platform::clear_termination_handlers();
    close_catalogue();
    return status;
  }
  // The installation folder's files, without the data files the run leaves to their own rules
  // and the table viewer's list files, which a stopped program leaves to the next end.
  std::map<std::string, std::string> program_files() const {
    std::map<std::string, std::string> out;
    for (auto& [rel, bytes] : files_below(drives.host('C', "WTELMORD")))
      if (rel.rfind("TMR/", 0) != 0 && rel != "ss.dat" && rel.rfind("bbb", 0) != 0)
        out[rel] = bytes;
    return out;
  }
  // A journal the failing run could not complete is completed as the next start does it.
  bool complete_as_next_start(bool persistent) {
    const bool left = fs::exists(drives.host('C', "WTELMORD/~setup.lst")) ||
                      fs::exists(drives.host('C', "WTELMORD/~setup.ok"));
    EXPECT_TRUE(!left || persistent) << "a journal left after a transient failure";
    if (!left) return false;
    platform::reset_faults();
    platform::set_current_dir("C:\\");
    EXPECT_EQ(complete_interrupted_run(), 0);
    return true;
  }
};

TEST_F(Rollback, AFailedUpgradeLeavesTheOldInstallationWhole) {
  make_old_medium(drives.root() + "/old");
  use_medium(drives.root() + "/old");
  ASSERT_EQ(run({}), 0);
  ASSERT_TRUE(ended_with_i32(ui, 0));
  const std::map<std::string, std::string> old_tree = files_below(drives.host('C'));
  const std::map<std::string, std::string> old_files = program_files();
  ASSERT_TRUE(old_files.count("SHA256SUMS"));
  ASSERT_TRUE(old_files.count("ALT.DLL"));

  use_medium(new_medium);
  ASSERT_EQ(run(old_tree), 0);
  ASSERT_TRUE(ended_with_i32(ui, 0));
  const std::map<std::string, std::string> new_files = program_files();
  ASSERT_NE(new_files.at("TDB/text.txt"), old_files.at("TDB/text.txt"));
  ASSERT_NE(new_files.at("SHA256SUMS"), old_files.at("SHA256SUMS"));

  int rolled_back = 0;
  auto check = [&](const FaultRun& r) {
    platform::clear_termination_handlers();
    close_catalogue();
    if (!succeeded(ui, status)) {
      expect_specified_failure(ui, status);
      complete_as_next_start(r.persistent);
      const std::vector<std::string> mixed = difference(program_files(), old_files);
      EXPECT_TRUE(mixed.empty()) << "failed, but not the old installation: " << joined(mixed);
      ++rolled_back;
      return;
    }
    // Success: every archive file new. A document that could not be copied keeps its previous
    // version, silently, as the documents are specified to; the record is the previous one when
    // it could not be written, else lists what could be read of the medium.
    complete_as_next_start(r.persistent);
    const std::map<std::string, std::string> now = program_files();
    for (const auto& name : difference(now, new_files)) {
      const bool kept_document = name.ends_with(".pdf") && now.count(name) &&
                                 old_files.count(name) && now.at(name) == old_files.at(name);
      const bool record =
          name == "SHA256SUMS" && now.count(name) &&
          (now.at(name) == old_files.at(name) || lines_within(now.at(name), new_files.at(name)));
      EXPECT_TRUE(kept_document || record) << "I32 over " << name;
    }
  };
  const int64_t ops =
      fault_loop([&] { start_run(old_tree); }, [&] { press(); }, check, platform::disk_full);
  EXPECT_GT(ops, 60);
  EXPECT_GT(rolled_back, ops / 2);  // the loop did meet failures, not only tolerated ones
}

TEST_F(Rollback, AFailedFirstInstallationLeavesNoProgramFile) {
  use_medium(new_medium);
  auto check = [&](const FaultRun& r) {
    platform::clear_termination_handlers();
    close_catalogue();
    if (succeeded(ui, status)) return;
    expect_specified_failure(ui, status);
    complete_as_next_start(r.persistent);
    EXPECT_EQ(joined(difference(program_files(), {})), "") << "left by a failed first installation";
  };
  const int64_t ops =
      fault_loop([&] { start_run({}); }, [&] { press(); }, check, platform::not_ready);
  EXPECT_GT(ops, 60);
}

}  // namespace
