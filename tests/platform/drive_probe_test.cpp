// Drive probes in child processes: answers in the order of the letters, a probe that never
// answers left behind within the bound, and none of the program's open files in a child.
#include "platform/drive_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace {

TEST(DriveProbe, AnswersComeBackInTheOrderOfTheLetters) {
  const auto answers = platform::probe_drives("CDEZ", [](char letter) { return letter == 'E' ? 1 : letter - 'A'; }, 10000);
  EXPECT_EQ(answers, (std::vector<int>{2, 3, 1, 25}));
  EXPECT_TRUE(platform::probe_drives("", [](char) { return 1; }, 10000).empty());
}

TEST(DriveProbe, AProbeThatNeverAnswersIsLeftWithinTheBound) {
  // The probe of D waits for ever, as on a drive whose server has gone away.
  pid_t stuck = -1;
  const auto start = std::chrono::steady_clock::now();
  platform::ProbeRun run = platform::start_probes(
      "CDE",
      [](char letter) -> int {
        if (letter != 'D') return 1;
        for (;;) pause();
      },
      300);
  for (const auto& c : run.children)
    if (c.letter == 'D') stuck = c.pid;
  const auto give_up = start + std::chrono::seconds(60);
  while (!platform::probes_done(run, 50)) ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the probes never ended";
  const std::string silent = platform::abandon_probes(run);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(silent, "D");
  EXPECT_EQ(run.children[0].answer, 1);
  EXPECT_EQ(run.children[1].answer, -1);
  EXPECT_EQ(run.children[2].answer, 1);
  // The bound holds; the generous ceiling only keeps a loaded machine from failing the test.
  EXPECT_GE(waited, std::chrono::milliseconds(299));  // counted in whole milliseconds
  EXPECT_LT(waited, std::chrono::seconds(30));
  // The silent child was killed: it is gone, or a zombie, never still waiting.
  ASSERT_GT(stuck, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool gone = false;
  while (!gone && std::chrono::steady_clock::now() < deadline) {
    const std::string stat_file = "/proc/" + std::to_string(stuck) + "/stat";
    const int fd = open(stat_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      gone = true;
      break;
    }
    char buf[256] = {};
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    const std::string stat(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::size_t paren = stat.rfind(')');
    gone = paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
    if (!gone) usleep(10000);
  }
  EXPECT_TRUE(gone);
}

TEST(DriveProbe, AChildHoldsNoneOfTheProgramsFiles) {
  // A lock held through an open file would outlive the program in a child left hanging.
  const int held = open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  const auto answers = platform::probe_drives("C", [&](char) { return fcntl(held, F_GETFD) < 0 && errno == EBADF ? 1 : 0; }, 10000);
  close(held);
  EXPECT_EQ(answers, std::vector<int>{1});
}

}  // namespace
