// Named locks across processes, the wrapping tick counter and cp1252 texts.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/cp1252.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/system.h"
#include "tests/support/test_drives.h"

namespace {

TEST(NamedLock, SecondProcessFindsItTakenAndAKilledHolderFreesIt) {
  TempDrives drives("C");
  setenv("TELMOR_LOCK_DIR", (drives.root() + "/telmor").c_str(), 1);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    const bool taken = platform::create_named_lock("TELMOR.EXE") == platform::NamedLock::taken;
    char c = taken ? 'T' : 'F';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'T');
  EXPECT_EQ(platform::create_named_lock("TELMOR.EXE"), platform::NamedLock::held_elsewhere);
  EXPECT_EQ(platform::create_named_lock("ROZORAR.EXE"), platform::NamedLock::taken);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(platform::create_named_lock("TELMOR.EXE"), platform::NamedLock::taken);
  auto mode = std::filesystem::status(drives.root() + "/telmor/TELMOR.EXE.lock").permissions();
  EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  unsetenv("TELMOR_LOCK_DIR");
}

// lock_folder in a child process, as `uid` when given (root only): its code.
int lock_in_child(const std::string& dos, uid_t uid = static_cast<uid_t>(-1)) {
  pid_t child = fork();
  if (child == 0) {
    platform::release_folder_locks();
    if (uid != static_cast<uid_t>(-1) && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(99);
    _exit(platform::lock_folder(dos));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folder lock is a lock file that only who may write the folder can open: a plain flock on
// the folder (which reading allows) stops no one, two writers still exclude each other, and
// nothing another user put in the lock file's place is followed or waited on.
TEST(FolderLock, OnlyWritersTakeItAndNothingInItsPlaceIsFollowed) {
  namespace fs = std::filesystem;
  TempDrives drives("CD");
  const std::string lock_file = drives.host('D', ".telmor.lock");
  // A reader of the folder holds a flock on the folder itself: no hindrance.
  const int folder = open(drives.host('D').c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(lock_in_child("D:\\"), 0);
  close(folder);
  fs::permissions(drives.host('D'), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  ASSERT_EQ(platform::lock_folder("D:\\"), 0);
  EXPECT_EQ(fs::status(lock_file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Another writer (a second process) finds it held.
  EXPECT_EQ(lock_in_child("D:\\"), platform::sharing_violation);
  if (geteuid() == 0) {
    for (const std::string& p : {drives.root(), drives.table()})
      fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // A user who may only read the folder cannot take it, not even while it is free.
    EXPECT_EQ(lock_in_child("D:\\", 65534), platform::access_denied);
    platform::release_folder_locks();
    EXPECT_EQ(lock_in_child("D:\\", 65534), platform::access_denied);
  }
  platform::release_folder_locks();

  // What another user may put in the lock file's place: refused, never followed nor waited on.
  const std::string victim = drives.host('C', "victim");
  { std::ofstream(victim) << "untouched"; }
  const fs::perms victim_mode = fs::status(victim).permissions();
  fs::remove(lock_file);
  fs::create_symlink(victim, lock_file);
  EXPECT_EQ(platform::lock_folder("D:\\"), platform::access_denied);
  fs::remove(lock_file);
  ASSERT_EQ(mkfifo(lock_file.c_str(), 0666), 0);
  EXPECT_EQ(platform::lock_folder("D:\\"), platform::access_denied);
  EXPECT_EQ(fs::status(victim).permissions(), victim_mode);
  std::string content;
  std::getline(std::ifstream(victim), content);
  EXPECT_EQ(content, "untouched");
  platform::release_folder_locks();
}

TEST(Ticks, CounterWrapsAt32Bits) {
  platform::set_tick_count(0xFFFFFFF0u);
  uint32_t before = platform::tick_count();
  usleep(40000);
  uint32_t after = platform::tick_count();
  EXPECT_LT(after, before);  // wrapped
  EXPECT_GE(after - before, 40u);
}

TEST(Cp1252, RoundTripsGermanTextAndReplacesWhatItCannotHold) {
  EXPECT_EQ(cp1252("Schließen für Größe €"), "Schlie\xdf" "en f\xfcr Gr\xf6\xdf" "e \x80");
  EXPECT_EQ(to_utf8("Schlie\xdf" "en \x80"), "Schließen €");
  EXPECT_EQ(cp1252("日本"), "??");
  EXPECT_EQ(cp1252("\xff\xfe"), "??");
  EXPECT_EQ(to_utf8("\x81"), "?");
}

TEST(Tones, RecordedInsteadOfSounded) {
  std::vector<std::pair<int, int>> tones;
  platform::record_tones(&tones);
  platform::play_tone(300, 100);
  platform::record_tones(nullptr);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0], std::make_pair(300, 100));
}

int handler_runs = 0;
void count_handler() { ++handler_runs; }

TEST(Process, StopRunsHandlersImmediateEndSkipsThem) {
  handler_runs = 0;
  platform::clear_termination_handlers();
  platform::register_termination_handler(count_handler);
  try {
    platform::end_immediately(0);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
    EXPECT_FALSE(e.handlers_run);
  }
  EXPECT_EQ(handler_runs, 0);
  try {
    platform::stop_program(2);
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 2);
  }
  EXPECT_EQ(handler_runs, 1);
}

TEST(Process, RealStopExitsWithStatusAndRunsHandlers) {
  EXPECT_EXIT(
      {
        platform::set_exit_hook(nullptr);
        platform::register_termination_handler([] { fputs("cleanup ran", stderr); });
        platform::stop_program(2);
      },
      testing::ExitedWithCode(2), "cleanup ran");
  EXPECT_EXIT(
      {
        platform::set_exit_hook(nullptr);
        platform::register_termination_handler([] { fputs("cleanup ran", stderr); });
        platform::end_immediately(0);
      },
      testing::ExitedWithCode(0), "^$");
}

}  // namespace
