// Fault loops: run a job once to count its file operations, then again with operation N failing,
// for every N, once with a transient and once with a persistent failure. Each run must end in a
// documented outcome; `check` says whether it did.
#pragma once

#include <cstdint>
#include <functional>

struct FaultRun {
  int64_t n = 0;            // the failing operation, from 1
  bool persistent = false;  // every operation from n on fails
  bool stopped = false;     // the job ended through a program stop (ProgramExit)
  int exit_status = 0;
};

// `prepare` builds the files before each run; `job` runs the operation; `check` inspects the
// outcome. Returns the number of operations of an undisturbed run.
int64_t fault_loop(const std::function<void()>& prepare, const std::function<void()>& job,
                   const std::function<void(const FaultRun&)>& check, int code);
