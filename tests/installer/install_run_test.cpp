// The checks at the start of the installation run: drive letter, free space and the installation lock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/install_run.h"
#include "tests/installer/press_ok.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "runtime/run_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace {

class InstallRun : public testing::Test {
 protected:
  TempDrives drives{"CDE"};
  ScopedScriptedUi scripted;

  void SetUp() override {
    platform::set_free_space_override('D', 500000000);
    rs().source_dir = "E:\\\\";  // the medium holds no archive
  }

  int press_ok(const std::string& letter) { return ::press_ok(scripted.ui, letter); }
  std::vector<std::string> messages() const { return message_boxes(scripted.ui); }
};

TEST_F(InstallRun, LettersOutsideCToZOrWithoutADriveAreRefused) {
  for (const char* letter : {"", "A", "B", "1", "d", "G", "[D"}) {
    SCOPED_TRACE(letter);
    scripted.ui.events.clear();
    EXPECT_EQ(press_ok(letter), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Ungültige Laufwerkbezeichnung",
                                                    "Installation abgebrochen"}));
    EXPECT_EQ(scripted.ui.letter, "");
    EXPECT_FALSE(scripted.ui.of_kind("focus_letter").empty());
    EXPECT_TRUE(scripted.ui.of_kind("disable_buttons").empty());
    EXPECT_EQ(scripted.ui.of_kind("closing").size(), 1u);
    EXPECT_FALSE(drives.exists('C', "WTELMORD"));
  }
}

TEST_F(InstallRun, TenMillionBytesFreeAreEnough) {
  struct Case {
    int64_t free;
    bool accepted;
  };
  for (const Case c : {Case{9999999, false}, Case{10000000, true}}) {
    SCOPED_TRACE(c.free);
    scripted.ui.events.clear();
    platform::set_free_space_override('D', c.free);
    EXPECT_EQ(press_ok("DE"), 0);
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 2u);
    if (c.accepted) {
      // On to the folders and the archive, which this medium lacks.
      EXPECT_EQ(shown[0], "Probleme bei der Installation;Fehler :1/2 Bitte wenden Sie sich an KALVEN");
      EXPECT_TRUE(drives.exists('D', "WTELMORD/BILDER"));
      EXPECT_EQ(scripted.ui.of_kind("disable_buttons").size(), 1u);
      EXPECT_EQ(scripted.ui.of_kind("hide_prompt").size(), 1u);
    } else {
      EXPECT_EQ(shown[0], "Auf dem Laufwerk ist nicht genügend Speicherplatz frei. TELMOR "
                          "benötigt mind. 10 MB");
      EXPECT_FALSE(drives.exists('D', "WTELMORD"));
      EXPECT_TRUE(scripted.ui.of_kind("disable_buttons").empty());
    }
    EXPECT_EQ(shown[1], "Installation abgebrochen");
  }
}

// A second run on a drive that another run (of any user) is installing on is refused before it
// writes anything; before, both wrote and one's failure road deleted the other's master file.
TEST_F(InstallRun, ADriveLockedByAnotherRunIsNotWritten) {
  drives.mkdir('D', "WTELMORD");
  const int holder =
      open(drives.host('D', std::string("WTELMORD/") + platform::folder_lock_name).c_str(),
           O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(press_ok("D"), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Ein anderes Setup installiert gerade auf Laufwerk D. Starten Sie das "
                            "Setup bitte erneut, wenn es beendet ist.",
                            "Installation abgebrochen"}));
  EXPECT_EQ(scripted.ui.of_kind("closing").size(), 1u);
  EXPECT_FALSE(drives.exists('D', "WTELMORD/TMR"));
  close(holder);
  close_kept_files();

  // Once the other run has ended, the installation goes on to the archive (which this medium lacks).
  scripted.ui.events.clear();
  EXPECT_EQ(press_ok("D"), 0);
  EXPECT_EQ(messages()[0], "Probleme bei der Installation;Fehler :1/2 Bitte wenden Sie sich an KALVEN");
  EXPECT_TRUE(drives.exists('D', "WTELMORD/BILDER"));
}

}  // namespace
