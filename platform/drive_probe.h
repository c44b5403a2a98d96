// Looking at several drives at once without waiting on any one of them: each drive is probed in
// a child process of its own, which the program leaves behind when it does not answer in time.
// A drive whose server has gone away can hold a process in the kernel where not even SIGKILL
// reaches it; that process is never the program's own. Used by the drive scans and by the
// first look at the medium and the target.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The probes of one scan, from start_probes to abandon_probes.
struct ProbeRun {
  struct Child {
    char letter = 0;
    pid_t pid = -1;
    int fd = -1;      // read end of the child's pipe; -1 once it answered or was left
    int answer = -1;  // 0..255 as the probe returned it; -1 no answer (yet)
  };
  std::vector<Child> children;
  int64_t started_ms = 0;  // steady clock
  int bound_ms = 0;
};

// Runs probe(letter) for each letter in a child process of its own, all at once. The child
// holds none of the program's open files (its locks included) and ends right after it answered.
// Where no child can be made, the probe runs in the program itself.
ProbeRun start_probes(const std::string& letters, const std::function<int(char)>& probe, int bound_ms);
// Takes the answers that have come, waiting at most wait_ms for more. True when every probe has
// answered or the bound has passed since the start.
bool probes_done(ProbeRun& run, int wait_ms);
// Ends the run: a child that has not answered is killed and left to the system. Returns the
// letters of those that did not answer. Safe to call twice.
std::string abandon_probes(ProbeRun& run);
// The letters as a scan's log names its silent drives: "D:, F:".
std::string drive_names(const std::string& letters);
// probe(letter) for each letter, waiting at most bound_ms in all; the answers in the order of
// the letters, -1 for a drive that did not answer in time.
std::vector<int> probe_drives(const std::string& letters, const std::function<int(char)>& probe, int bound_ms);


}  // namespace platform
