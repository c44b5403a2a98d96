// Fault loops: run a job with file operation N failing, for N = 1, 2, ..., once with a transient
// and once with a persistent failure. Each run must end in a documented outcome; `check` says
// whether it did.
#pragma once

#include <cstdint>
#include <functional>

struct FaultRun {
  int64_t n = 0;            // the failing operation, from 1
  bool persistent = false;  // every operation from n on fails
  bool stopped = false;     // the job ended through a program stop (ProgramExit)
  int exit_status = 0;
  int64_t ops = 0;          // file operations the run did
  bool hit() const { return ops >= n; }
};

enum class FaultStop {
  // N runs through the operations of one undisturbed run, counted first.
  counted_operations,
  // N grows until a run ends before reaching its fault; for jobs whose road depends on the files
  // an earlier fault left behind.
  first_run_without_fault,
};

struct FaultLoop {
  std::function<void()> prepare;              // builds the files before each run
  std::function<void()> job;
  std::function<void(const FaultRun&)> check; // inspects each run's outcome
  int code = 0;                               // the failing operation's result code
  FaultStop stop = FaultStop::counted_operations;
  int64_t limit = 2000;                       // a job still failing beyond this does not end
};

// Runs the loop. Each run starts with the kept files closed. After `check` the kept files are
// closed again, and a run that did not stop the program must have closed every other file it
// opened. Files a run left open are then closed, as the process end would. Returns the
// operations of an undisturbed run (counted_operations) or the smaller of the two last N tried
// (first_run_without_fault).
int64_t fault_loop(const FaultLoop& loop);
// The counted loop.
int64_t fault_loop(const std::function<void()>& prepare, const std::function<void()>& job,
                   const std::function<void(const FaultRun&)>& check, int code);
