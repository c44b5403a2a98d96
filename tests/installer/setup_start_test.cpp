// The instance guard, the drive scan, the proposal and the setup window's activation.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "installer/drive_scan.h"
#include "installer/setup_start.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/system.h"
#include "runtime/run_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace {

std::string found_letters() {
  std::string s;
  for (int i = 0; i < rs().found_drive_count; ++i) s += rs().found_drives[i].str();
  return s;
}

TEST(DriveScan, FindsFoldersAndFilesInAnyCaseInLetterOrder) {
  TempDrives drives("CDEFGH");
  drives.mkdir('F', "WTELMORD");
  drives.mkdir('D', "wtelmord");
  drives.write('G', "WTelmord", "a plain file counts too");
  drives.mkdir('E', "WTELMORDX");
  drives.mkdir('H', "OTHER/WTELMORD");
  platform::fail_io(21);
  scan_drives();
  EXPECT_EQ(found_letters(), "DFG");
  EXPECT_EQ(platform::peek_io_result(), 0);
}

TEST(DriveScan, UnmappedMissingAndDoubleSpelledDrivesAreHandledQuietly) {
  TempDrives drives("CD");
  // E is linked to a folder that does not exist (a drive without a medium).
  std::filesystem::create_directory_symlink(drives.root() + "/no-medium", drives.table() + "/e:");
  drives.mkdir('D', "WTELMORD");
  drives.mkdir('D', "wtelmord");
  ScopedScriptedUi scripted;
  scan_drives();
  EXPECT_EQ(found_letters(), "D");
  EXPECT_TRUE(scripted.ui.events.empty());
}

TEST(DriveScan, KeepsTheFirstTenDrives) {
  TempDrives drives("CDEFGHIJKLMNOPQRSTUVWXYZ");
  for (char c = 'C'; c <= 'Z'; ++c) drives.mkdir(c, "WTELMORD");
  scan_drives();
  EXPECT_EQ(found_letters(), "CDEFGHIJKL");
}

TEST(DriveScan, NeverLooksAtDrivesAOrB) {
  TempDrives drives("ABC");
  drives.mkdir('A', "WTELMORD");
  drives.mkdir('B', "WTELMORD");
  scan_drives();
  EXPECT_EQ(rs().found_drive_count, 0);
}

class Activation : public testing::Test {
 protected:
  TempDrives drives{"CDEF"};
  ScopedScriptedUi scripted;
};

TEST_F(Activation, SourceDirFromADriveRootHasADoubledSeparator) {
  drives.mkdir('E', "SETUP/DISK1");
  struct Case {
    const char* current;
    const char* source_dir;
  };
  for (const Case c : {Case{"E:\\", "E:\\\\"}, Case{"E:\\SETUP\\DISK1", "E:\\SETUP\\DISK1\\"}}) {
    SCOPED_TRACE(c.current);
    ASSERT_EQ(platform::set_current_dir(c.current), 0);
    setup_form_activate();
    EXPECT_EQ(rs().source_dir.str(), c.source_dir);
  }
  // The doubled separator still names the medium's files.
  drives.write('E', "d_tmrD.000", "x");
  platform::set_current_dir("E:\\");
  setup_form_activate();
  EXPECT_TRUE(platform::file_exists(rs().source_dir + "d_tmrD.000"));
}

TEST_F(Activation, NoHitKeepsCAndOneHitIsProposedWithoutAWindow) {
  setup_form_activate();
  EXPECT_EQ(scripted.ui.letter, "C");
  drives.mkdir('E', "WTELMORD");
  setup_form_activate();
  EXPECT_EQ(scripted.ui.letter, "E");
  EXPECT_TRUE(scripted.ui.of_kind("drive_choice").empty());
  EXPECT_EQ(scripted.ui.of_kind("focus_letter").size(), 2u);
}

TEST_F(Activation, SeveralHitsAreOfferedAndThePickIsProposed) {
  drives.mkdir('D', "WTELMORD");
  drives.mkdir('F', "WTELMORD");
  struct Case {
    int pick;
    uint8_t chosen;
    const char* letter;
  };
  for (const Case c : {Case{2, 2, "F"}, Case{1, 1, "D"}, Case{0, 0, ""}}) {
    SCOPED_TRACE(c.pick);
    scripted.ui.events.clear();
    scripted.ui.letter = "C";
    scripted.ui.answer("drive_choice", WindowResult::ok, c.pick);
    setup_form_activate();
    const auto shown = scripted.ui.of_kind("drive_choice");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "WTELMORD auf verschiedenen Laufwerken gefunden");
    EXPECT_EQ(shown[0].detail, "[D   ][F   ]");
    EXPECT_EQ(rs().chosen_index, c.chosen);
    EXPECT_EQ(scripted.ui.letter, c.letter);
    EXPECT_EQ(scripted.ui.events.back().kind, "focus_letter");
  }
}

TEST_F(Activation, APresetDriveSkipsTheScanAndIsPutInOnce) {
  drives.mkdir('D', "WTELMORD");
  drives.mkdir('F', "WTELMORD");
  rs().preset_drive.assign("E");
  EXPECT_FALSE(begin_setup_form_activate());
  EXPECT_EQ(scripted.ui.letter, "E");
  EXPECT_TRUE(scripted.ui.of_kind("drive_choice").empty());
  EXPECT_EQ(rs().found_drive_count, 0);
  EXPECT_EQ(scripted.ui.of_kind("focus_letter").size(), 1u);
  EXPECT_EQ(scripted.ui.events.back().kind, "focus_letter");
}

// A start folder is a medium when it holds the archive (either of its two files, in any letter
// case: a half archive is damaged, and the extraction reports that). Otherwise the start is
// refused before anything else happens, naming the folder and how to start from a medium.
TEST_F(Activation, AStartFolderWithoutTheArchiveIsRefusedAtOnce) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    bool refused;
  };
  const Case cases[] = {
      {"empty folder", {}, true},
      {"documents only", {"TMR00000.001", "TELMOR-Handbuch.pdf"}, true},
      {"archive named as a folder", {"d_tmrD.000/"}, true},
      {"whole archive", {"d_tmrD.000", "d_tmrD.dat"}, false},
      {"directory file in capitals", {"D_TMRD.000"}, false},
      {"data file only", {"d_tmrD.dat"}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = "MEDIUM" + std::to_string(++n);
    drives.mkdir('E', folder);
    for (const char* f : c.files) {
      const std::string name = folder + "/" + f;
      if (name.back() == '/')
        drives.mkdir('E', name);
      else
        drives.write('E', name, "x");
    }
    ASSERT_EQ(platform::set_current_dir("E:\\" + folder), 0);
    scripted.ui.events.clear();
    const int status = exit_status_of(refuse_start_without_medium);
    if (!c.refused) {
      EXPECT_EQ(status, -1);
      EXPECT_TRUE(scripted.ui.events.empty());
      continue;
    }
    EXPECT_EQ(status, 1);
    ASSERT_EQ(scripted.ui.events.size(), 1u);
    EXPECT_EQ(scripted.ui.events[0].kind, "message_box");
    const std::string text = scripted.ui.events[0].text;
    EXPECT_NE(text.find("Im Ordner " + drives.host('E', folder) + " liegt kein Installationsmedium"),
              std::string::npos) << text;
    EXPECT_NE(text.find("--medium"), std::string::npos) << text;
  }
  // Nothing was written on any drive.
  for (char d : std::string("CDF"))
    EXPECT_TRUE(std::filesystem::is_empty(drives.host(d))) << d;
}

// Each test takes its locks in a folder of its own; the locks live until the process ends.
class Guard : public testing::Test {
 protected:
  std::string dir;
  std::string saved;
  ScopedScriptedUi scripted;

  void SetUp() override {
    if (const char* x = getenv("TELMOR_LOCK_DIR")) saved = x;
    dir = (std::filesystem::temp_directory_path() / "telmor-guard-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    setenv("TELMOR_LOCK_DIR", (dir + "/telmor").c_str(), 1);
  }
  void TearDown() override {
    if (saved.empty())
      unsetenv("TELMOR_LOCK_DIR");
    else
      setenv("TELMOR_LOCK_DIR", saved.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

TEST_F(Guard, FreeNamesLetTheStartGoOn) {
  acquire_instance_guard();
  EXPECT_TRUE(scripted.ui.events.empty());
  for (const char* name : {"telmor/TELMOR.EXE.lock", "telmor/ROZORAR.EXE.lock", "telmor/RUDOD.EXE.lock"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
  EXPECT_EQ(std::filesystem::status(dir + "/telmor").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(Guard, FirstTakenNameStopsTheStartWithItsMessage) {
  // A lock taken here is held by another open file description: the guard finds it taken.
  ASSERT_EQ(platform::create_named_lock("ROZORAR.EXE"), platform::NamedLock::taken);
  try {
    acquire_instance_guard();
    FAIL() << "the guard let the start go on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  ASSERT_EQ(scripted.ui.events.size(), 1u);
  EXPECT_EQ(scripted.ui.events[0].kind, "message_box");
  EXPECT_EQ(scripted.ui.events[0].text, "ROZORAR läuft bereits!");
  // Names after the first taken one are not tried.
  EXPECT_FALSE(std::filesystem::exists(dir + "/telmor/RUDOD.EXE.lock"));
}

// Every run of a user meets in one folder whatever its environment: before, a run with
// XDG_RUNTIME_DIR and one without (a desktop and cron, su, a service) locked in two places and
// installed at once.
TEST(GuardFolder, IsTheSameWithAndWithoutTheSessionsVariables) {
  const char* lock_dir = getenv("TELMOR_LOCK_DIR");
  const std::string saved_lock_dir = lock_dir != nullptr ? lock_dir : "";
  unsetenv("TELMOR_LOCK_DIR");
  std::vector<std::string> seen;
  for (const char* xdg : {"/run/user/0", "/tmp/session", ""})
    for (const char* home : {"/root", "/home/other", ""}) {
      SCOPED_TRACE(std::string(xdg) + " " + home);
      auto set = [](const char* name, const char* value) {
        if (*value == '\0')
          unsetenv(name);
        else
          setenv(name, value, 1);
      };
      const char* saved_xdg = getenv("XDG_RUNTIME_DIR");
      const char* saved_home = getenv("HOME");
      const std::string old_xdg = saved_xdg ? saved_xdg : "", old_home = saved_home ? saved_home : "";
      set("XDG_RUNTIME_DIR", xdg);
      set("HOME", home);
      seen.push_back(platform::named_lock_folder());
      set("XDG_RUNTIME_DIR", old_xdg.c_str());
      set("HOME", old_home.c_str());
    }
  if (!saved_lock_dir.empty()) setenv("TELMOR_LOCK_DIR", saved_lock_dir.c_str(), 1);
  // The home from the password database: no other user can make the folder there first.
  for (const auto& folder : seen) EXPECT_EQ(folder, platform::user_home() + "/.local/state/telmor/locks");
}

// A lock folder that is not the user's own is no sign that nobody runs: the start is refused.
// Before, any lock error counted as "not running"; a link or a folder that another user made
// in the shared /tmp would let that user see, hold or remove the locks.
TEST_F(Guard, ALockFolderThatIsNotTheUsersAloneRefusesTheStart) {
  namespace fs = std::filesystem;
  fs::create_directories(dir + "/elsewhere");
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a plain file", [](const std::string& p) { std::ofstream(p) << "not a folder"; }},
      {"a link to a folder", [&](const std::string& p) { fs::create_directory_symlink(dir + "/elsewhere", p); }},
      {"a folder others can write", [](const std::string& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::all);
       }},
      {"another user's folder", [](const std::string& p) {
         fs::create_directory(p);
         if (geteuid() == 0) ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "another user's folder" && geteuid() != 0) continue;  // needs chown
    const std::string folder = dir + "/" + std::to_string(&c - cases);
    c.make(folder);
    setenv("TELMOR_LOCK_DIR", folder.c_str(), 1);
    scripted.ui.events.clear();
    const int status = exit_status_of(acquire_instance_guard);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(scripted.ui.events.size(), 1u);
    EXPECT_EQ(scripted.ui.events[0].kind, "message_box");
    EXPECT_EQ(scripted.ui.events[0].text, "Die Sperre TELMOR.EXE kann nicht angelegt werden (" + folder +
                                              "). Das Setup wird nicht gestartet.");
    EXPECT_FALSE(fs::exists(dir + "/elsewhere/TELMOR.EXE.lock"));
  }
}

}  // namespace
