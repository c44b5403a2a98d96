// Named locks across processes, the wrapping tick counter and cp1252 texts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/cp1252.h"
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
