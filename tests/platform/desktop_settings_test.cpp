// The desktop's scale factor as read from its settings, and the bound of the default run log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/default_log.h"
#include "platform/display_scale.h"
#include "platform/drives.h"
#include "platform/log_file.h"

namespace {

// These tests check two things: the display scale computed from a resource text and two optional
// override strings, and the default run log's place, folder permissions and shortening. The scale
// test is a plain table that passes its inputs as arguments, so it touches no environment. The log
// tests share a fixture with a fresh folder each, write a log there, call prepare_default_log and
// read the result back. In that call's return value an empty string means the log may be used, any
// other text that it was refused.
TEST(DisplayScale, XftDpiThenGdkScaleThenTelmorScale) {
  const std::string dpi192 = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
  struct Case {
    const char* why;
    std::string resources;
    const char* gdk;
    const char* telmor;
    double expected;
  };
  // Expected values are the dpi divided by 96: 144 gives 1.5 and 120 gives 1.25. Results are then
  // held between 1 and 4, so 72 (0.75) comes out as 1.0 and an override of 10 as 4.0.
  const Case cases[] = {
      {"no setting", "", nullptr, nullptr, 1.0},
      {"Xft.dpi 96", "Xft.dpi: 96\n", nullptr, nullptr, 1.0},
      {"Xft.dpi 192", dpi192, nullptr, nullptr, 2.0},
      {"Xft.dpi 144 without a line end", "Xft.dpi:144", nullptr, nullptr, 1.5},
      {"the last entry holds", "Xft.dpi: 96\nXft.dpi: 120\n", nullptr, nullptr, 1.25},
      {"another resource named like it", "XTerm*Xft.dpi: 192\nfoo.Xft.dpi: 192\n", nullptr, nullptr, 1.0},
      {"GDK_SCALE over Xft.dpi", dpi192, "1", nullptr, 1.0},
      {"TELMOR_SCALE over both", dpi192, "3", "1.5", 1.5},
      {"an unusable TELMOR_SCALE is passed over", dpi192, "3", "big", 3.0},
      {"an empty GDK_SCALE is passed over", dpi192, "", nullptr, 2.0},
      {"a negative value is passed over", "", "-2", nullptr, 1.0},
      {"never below the designed size", "Xft.dpi: 72\n", nullptr, nullptr, 1.0},
      {"never beyond four", "", nullptr, "10", 4.0},
      {"not a number in Xft.dpi", "Xft.dpi: high\n", nullptr, nullptr, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(platform::display_scale(c.resources, c.gdk, c.telmor), c.expected) << c.why;
}

// Gives each test its own folder and removes it afterwards, also when an ASSERT ends the test
// early. Files are read and written in binary, so sizes and contents compare byte for byte.
class DefaultLog : public testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a string
    // literal.
    char tmpl[] = "/tmp/telmor-log-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(DefaultLog, PlaceFollowsXdgStateHomeWhenAbsoluteElseTheHomeOfThePasswordDatabase) {
  const char* saved_state = std::getenv("XDG_STATE_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied before the first setenv, which may invalidate what getenv returned; afterwards the two
  // pointers only tell whether a variable was set.
  const std::string keep_state = saved_state ? saved_state : "", keep_home = saved_home ? saved_home : "";
  // The home the drive table and the locks hang off, whatever HOME says.
  const std::string home = platform::user_home();
  ASSERT_FALSE(home.empty());
  // With this very home, a path taken from HOME could not be told from one taken from the password
  // database.
  ASSERT_NE(home, "/home/anna");
  const std::string in_home = (home == "/" ? "" : home) + "/.local/state/telmor/setup.log";
  setenv("HOME", "/home/anna", 1);
  setenv("XDG_STATE_HOME", "/var/state/anna", 1);
  EXPECT_EQ(platform::default_log_path(), "/var/state/anna/telmor/setup.log");
  setenv("XDG_STATE_HOME", "relative/state", 1);
  EXPECT_EQ(platform::default_log_path(), in_home);
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(platform::default_log_path(), in_home);
  saved_state ? setenv("XDG_STATE_HOME", keep_state.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  saved_home ? setenv("HOME", keep_home.c_str(), 1) : unsetenv("HOME");
}

TEST_F(DefaultLog, MissingFoldersArePrivateAndExistingOnesStayAsTheyAre) {
  mkdir((dir + "/shared").c_str(), 0755);
  const std::string log = dir + "/shared/state/telmor/setup.log";
  EXPECT_EQ(platform::prepare_default_log(log), "");
  struct stat st;
  ASSERT_EQ(stat((dir + "/shared/state").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((dir + "/shared/state/telmor").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((dir + "/shared").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(DefaultLog, AFolderOthersMayWriteIsNotUsed) {
  const std::string shared = dir + "/state/telmor", log = shared + "/setup.log";
  ASSERT_EQ(system(("mkdir -p '" + shared + "'").c_str()), 0);
  // Group write alone is enough for a refusal (0770, 0730), and the sticky bit in 01777 does not
  // excuse a folder open to all.
  for (const mode_t mode : {0777, 0770, 0730, 01777}) {
    chmod(shared.c_str(), mode);
    write(log, "another user's lines\n");
    EXPECT_NE(platform::prepare_default_log(log), "") << std::oct << mode;
  }
  // Same folder and same log, only the mode differs: this shows that the refusals above came from
  // the mode.
  chmod(shared.c_str(), 0700);
  EXPECT_EQ(platform::prepare_default_log(log), "");
  // Only root may give files away. First the log alone has a foreign owner, then the folder too.
  if (geteuid() == 0) {
    // A log that another user made while the folder stood open.
    ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);
    EXPECT_NE(platform::prepare_default_log(log), "");
    ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
    EXPECT_NE(platform::prepare_default_log(log), "");
  }
}

// Shortening reads only what it keeps: a sparse log of 64 GB (more than the memory of the
// machines this runs on) is cut to its last run like a small one.
TEST_F(DefaultLog, AHugeLogIsShortenedFromItsTail) {
  const std::string log = dir + "/setup.log";
  const std::string last_run =
      "2026-01-01 10:00:00 start: telmor-setup 1.0, with windows\n"
      "2026-01-01 10:00:02 end: closed in the setup window, exit status 0\n";
  {
    std::ofstream out(log, std::ios::binary);
    // Seeking to one byte before 64 GB and writing a newline leaves a hole in front, so hardly any
    // disk space is used, and last_run begins on a line of its own. The 64-bit operand keeps the
    // shift from overflowing.
    out.seekp((int64_t{64} << 30) - 1);
    out.put('\n');
    out << last_run;
  }
  EXPECT_EQ(platform::prepare_default_log(log), "");
  EXPECT_EQ(read(log), last_run);
}

TEST_F(DefaultLog, AGrownLogLosesItsOldestRunsWhole) {
  const std::string log = dir + "/setup.log";
  std::string text;
  for (int run = 1; run <= 40; ++run) {
    text += "2026-01-01 10:00:00 start: telmor-setup 1.0, with windows, run " + std::to_string(run) + "\n";
    text += "2026-01-01 10:00:01 window opened: setup window [x]\n";
    text += "2026-01-01 10:00:02 end: closed in the setup window, exit status 0\n";
  }
  write(log, text);
  // Within the bound: untouched.
  EXPECT_EQ(platform::prepare_default_log(log, text.size()), "");
  EXPECT_EQ(read(log), text);
  // Beyond it: at most half the bound is kept, beginning at a run's start line.
  const std::size_t limit = 2000;
  // A run here takes at most 185 bytes, so the 1000 bytes that may stay hold no more than five
  // whole runs.
  EXPECT_EQ(platform::prepare_default_log(log, limit), "");
  const std::string kept = read(log);
  EXPECT_LE(kept.size(), limit / 2);
  EXPECT_GT(kept.size(), 0u);
  EXPECT_EQ(kept.find("2026-01-01 10:00:00 start: telmor-setup"), 0u);
  // What is kept must be an unchanged tail of the old text.
  EXPECT_EQ(text.substr(text.size() - kept.size()), kept);
  EXPECT_NE(kept.find("run 40\n"), std::string::npos);
}

TEST_F(DefaultLog, ALogThatARunWritesIsShortenedOnlyAfterIt) {
  const std::string log = dir + "/setup.log";
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  write(log, text);
  std::string error;
  const int running = platform::open_log_file(log, error);
  ASSERT_GE(running, 0) << error;
  // A second start while the first writes: the log stays the file the first one writes into.
  EXPECT_EQ(platform::prepare_default_log(log, 600), "");
  ASSERT_TRUE(platform::append_to_log(running, "last line of the first run\n"));
  // Read by path but appended through the old descriptor: had the log been replaced by a new file,
  // this line would be missing.
  EXPECT_EQ(read(log), text + "last line of the first run\n");
  close(running);
  EXPECT_EQ(platform::prepare_default_log(log, 600), "");
  EXPECT_LE(read(log).size(), 300u);
}

TEST_F(DefaultLog, ALogWithoutRunLinesIsCutAtALineAndALinkIsNotFollowed) {
  const std::string log = dir + "/setup.log";
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  write(log, text);
  EXPECT_EQ(platform::prepare_default_log(log, 600), "");
  const std::string kept = read(log);
  EXPECT_LE(kept.size(), 300u);
  // rfind with position 0 matches only at the very start, so a cut in the middle of a line fails
  // here.
  EXPECT_EQ(kept.rfind("line ", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - kept.size()), kept);

  // A link in the log's place: its target is never read or replaced.
  const std::string target = dir + "/elsewhere";
  write(target, text);
  // symlink fails on an existing name, so the log has to go first.
  unlink(log.c_str());
  ASSERT_EQ(symlink(target.c_str(), log.c_str()), 0);
  EXPECT_NE(platform::prepare_default_log(log, 600), "");
  EXPECT_EQ(read(target), text);
}

}  // namespace
