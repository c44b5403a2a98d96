// The run's temporary paths and the helper process that removes them after the tool is gone.
#include "tools/scratch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <system_error>

#include "tools/kept_sets.h"

namespace fs = std::filesystem;

namespace {

int pipe_out = -1;
pid_t helper = -1;

// Puts back the kept sets of a backup folder, unless another run holds the folder's lock: that
// run has put them back itself when it took the lock. The lock of the tool that just ended may
// take a moment to be let go of after its pipe closed: it is tried for up to two seconds.
void put_back_sets_unless_locked(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  for (int tries = 0; tries < 100; ++tries) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      put_back_kept_sets_in(folder);
      break;
    }
    usleep(20000);
  }
  close(fd);
}

// Records on the pipe: '+', '-', 'K' or 'k', the path, a NUL byte.
[[noreturn]] void helper_main(int in) {
  // A Ctrl-C or hangup sent to the tool's process group must not stop the cleaning.
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  // Only the pipe stays open: no copy of the tool's output or of its locked files.
  if (in != 3) {
    dup2(in, 3);
    in = 3;
  }
  for (int fd = 0; fd < 3; ++fd) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  close_range(4, ~0u, 0);
  std::set<std::string> paths, backup_folders;
  std::string pending;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\0')) != std::string::npos) {
      const std::string record = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (record.size() < 2) continue;
      if (record[0] == '+') paths.insert(record.substr(1));
      if (record[0] == '-') paths.erase(record.substr(1));
      if (record[0] == 'K') backup_folders.insert(record.substr(1));
      if (record[0] == 'k') backup_folders.erase(record.substr(1));
    }
  }
  for (const auto& folder : backup_folders) put_back_sets_unless_locked(folder);
  for (const auto& p : paths) {
    std::error_code ec;
    fs::remove_all(p, ec);  // links inside are removed, not followed
  }
  _exit(0);
}

bool start_helper() {
  if (pipe_out >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[1]);
    helper_main(fds[0]);
  }
  close(fds[0]);
  pipe_out = fds[1];
  helper = pid;
  static const bool at_exit = [] { return std::atexit(scratch_finish) == 0; }();
  (void)at_exit;
  return true;
}

bool send(char op, const fs::path& p) {
  const std::string record = op + fs::absolute(p).string() + '\0';
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = write(pipe_out, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool scratch_add(const fs::path& p) { return start_helper() && send('+', p); }

bool scratch_put_back_sets(const fs::path& folder) { return start_helper() && send('K', folder); }

void scratch_sets_settled(const fs::path& folder) {
  if (pipe_out >= 0) send('k', folder);
}

void scratch_drop(const fs::path& p) {
  if (pipe_out >= 0) send('-', p);
}

void scratch_finish() {
  if (pipe_out < 0) return;
  close(pipe_out);
  pipe_out = -1;
  int status;
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
  }
  helper = -1;
}

namespace {

// Twelve letters and digits from the kernel's random source: a name nobody can guess.
std::string random_suffix() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[12];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return {};
  std::string out;
  for (unsigned char b : bytes) out += letters[b % (sizeof letters - 1)];
  return out;
}

}  // namespace

fs::path scratch_folder(const std::string& prefix, const fs::path& parent) {
  std::error_code ec;
  const fs::path in = parent.empty() ? fs::temp_directory_path(ec) : parent;
  if (in.empty() || !start_helper()) return {};
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string suffix = random_suffix();
    if (suffix.empty()) return {};
    const fs::path made = in / (prefix + "-" + suffix);
    // Registered before it is made: a kill between the two leaves nothing behind.
    if (!scratch_add(made)) return {};
    if (::mkdir(made.c_str(), 0700) == 0) return made;
    const int err = errno;
    scratch_drop(made);
    if (err != EEXIST) return {};
  }
  return {};
}
