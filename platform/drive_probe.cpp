// Drive probes in child processes, bounded in time.
#include "platform/drive_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>


namespace platform {

namespace {

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Every descriptor but `keep` is closed: a child left hanging on a drive must not keep the
// program's locks (held through their open files) alive after the program has ended.
void close_all_but(int keep) {
  const long most = sysconf(_SC_OPEN_MAX);
  const unsigned top = most > 0 && most < 65536 ? static_cast<unsigned>(most) : 65536u;
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 0u, static_cast<unsigned>(keep) - 1u, 0u) == 0 &&
      syscall(SYS_close_range, static_cast<unsigned>(keep) + 1u, ~0u, 0u) == 0)
    return;
#endif
  for (unsigned fd = 0; fd < top; ++fd)
    if (static_cast<int>(fd) != keep) ::close(static_cast<int>(fd));
}

// Children that answered or were left, not yet reaped: one that closes a file on a slow drive
// takes its time to end, and nobody waits for it.
std::vector<pid_t> unreaped;

void reap(pid_t pid) {
  if (pid > 0) unreaped.push_back(pid);
  std::vector<pid_t> still;
  for (pid_t p : unreaped)
    if (waitpid(p, nullptr, WNOHANG) == 0) still.push_back(p);
  unreaped.swap(still);
}

}  // namespace

ProbeRun start_probes(const std::string& letters, const std::function<int(char)>& probe, int bound_ms) {
  ProbeRun run;
  run.started_ms = now_ms();
  run.bound_ms = bound_ms;
  for (char letter : letters) {
    ProbeRun::Child c;
    c.letter = letter;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      c.answer = probe(letter) & 0xff;
      run.children.push_back(c);
      continue;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child: no stdio, no handlers, nothing of the program's but the drive table's paths.
      close_all_but(ends[1]);
      const unsigned char answer = static_cast<unsigned char>(probe(letter) & 0xff);
      ssize_t n = ::write(ends[1], &answer, 1);
      (void)n;
      ::_exit(0);
    }
    ::close(ends[1]);
    if (pid < 0) {
      ::close(ends[0]);
      c.answer = probe(letter) & 0xff;
    } else {
      c.pid = pid;
      c.fd = ends[0];
    }
    run.children.push_back(c);
  }
  return run;
}

bool probes_done(ProbeRun& run, int wait_ms) {
  const int64_t deadline = run.started_ms + run.bound_ms;
  const int64_t stop = now_ms() + (wait_ms < 0 ? 0 : wait_ms);
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<ProbeRun::Child*> owners;
    for (auto& c : run.children) {
      if (c.fd < 0) continue;
      fds.push_back(pollfd{c.fd, POLLIN, 0});
      owners.push_back(&c);
    }
    if (fds.empty()) return true;
    const int64_t now = now_ms();
    if (now >= deadline) return true;
    const int64_t until = stop < deadline ? stop : deadline;
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(until > now ? until - now : 0));
    if (ready < 0 && errno != EINTR) return true;
    for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      ProbeRun::Child& c = *owners[i];
      unsigned char answer = 0;
      const ssize_t n = ::read(c.fd, &answer, 1);
      if (n < 0 && errno == EINTR) continue;
      // A child that ended without a word (a crash) found nothing.
      c.answer = n == 1 ? answer : 0;
      ::close(c.fd);
      c.fd = -1;
      reap(c.pid);
      c.pid = -1;
    }
    if (ready <= 0 && now_ms() >= stop) return now_ms() >= deadline;
  }
}

std::string abandon_probes(ProbeRun& run) {
  std::string silent;
  for (auto& c : run.children) {
    if (c.fd < 0) continue;
    ::close(c.fd);
    c.fd = -1;
    // A child waiting in the kernel for a drive takes the signal only once the drive answers or
    // goes; until then it is left where it is.
    ::kill(c.pid, SIGKILL);
    reap(c.pid);
    c.pid = -1;
    silent += c.letter;
  }
  return silent;
}

std::vector<int> probe_drives(const std::string& letters, const std::function<int(char)>& probe, int bound_ms) {
  ProbeRun run = start_probes(letters, probe, bound_ms);
  while (!probes_done(run, bound_ms)) {
  }
  abandon_probes(run);
  std::vector<int> answers;
  for (const auto& c : run.children) answers.push_back(c.answer);
  return answers;
}

std::string drive_names(const std::string& letters) {
  std::string names;
  for (char letter : letters) names += (names.empty() ? "" : ", ") + std::string(1, letter) + ":";
  return names;
}

}  // namespace platform
