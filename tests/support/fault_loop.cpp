// The fault loop shared by the extraction, restore, backup and conversion tests.
#include "tests/support/fault_loop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/fault.h"
#include "platform/io_result.h"
#include "tests/support/test_drives.h"

namespace {

// Prepares the files first and only then resets the faults, so the operations of prepare are
// neither counted nor failed. With n = 0 nothing is armed, which gives the undisturbed run used
// for counting.
FaultRun run_once(const FaultLoop& loop, int64_t n, bool persistent) {
  loop.prepare();
  platform::reset_faults();
  if (n > 0) platform::inject_fault_at(n, loop.code, persistent);
  FaultRun run{n, persistent, false, 0, 0};
  try {
    // Only ProgramExit counts as a stop. Any other exception leaves the loop and ends the test.
    loop.job();
  } catch (const ProgramExit& e) {
    run.stopped = true;
    run.exit_status = e.status;
  }
  // Read straight after the job, before check can add file operations of its own.
  run.ops = platform::file_op_count();
  return run;
}

// The order matters: check must see the run's files and I/O result as the job left them, and
// files_opened_since closes the kept files and clears that result.
void check_run(const FaultLoop& loop, const FaultRun& run, const std::set<int>& before) {
  loop.check(run);
  // A stop leaves its files to the process end; any other road closes what it opened.
  const std::vector<int> left = files_opened_since(before);
  if (!run.stopped) EXPECT_EQ(left.size(), 0u) << "files left open";
  // Closed after a stop too, so descriptors do not pile up over the runs.
  for (int fd : left) ::close(fd);
  platform::reset_faults();
  platform::clear_io_result();
}

}  // namespace

int64_t fault_loop(const FaultLoop& loop) {
  int64_t ops = 0;
  if (loop.stop == FaultStop::counted_operations) {
    ops = run_once(loop, 0, false).ops;
    EXPECT_GT(ops, 0) << "the job did no file operation";
  }
  int64_t reached = loop.limit;  // the smaller last N of the two kinds
  for (bool persistent : {false, true}) {
    int64_t n = 1;
    for (;; ++n) {
      if (loop.stop == FaultStop::counted_operations && n > ops) break;
      SCOPED_TRACE(testing::Message() << "failing operation " << n
                                      << (persistent ? ", persistent" : ", transient"));
      // Must come before the snapshot: a kept file from the last run would otherwise be listed in
      // before, and its number, once freed and reused, would hide a file left open.
      close_kept_files();
      const std::set<int> before = open_descriptors();
      const FaultRun run = run_once(loop, n, persistent);
      check_run(loop, run, before);
      // A job of 5 operations still meets its fault at n = 5, but at n = 6 it does 5 operations,
      // hit() is false and the loop ends with n = 6.
      if (loop.stop == FaultStop::first_run_without_fault && !run.hit()) break;
      if (n >= loop.limit) {
        ADD_FAILURE() << "the job still meets its fault at operation " << n;
        break;
      }
    }
    reached = std::min(reached, n);
  }
  return loop.stop == FaultStop::counted_operations ? ops : reached;
}

int64_t fault_loop(const std::function<void()>& prepare, const std::function<void()>& job,
                   const std::function<void(const FaultRun&)>& check, int code) {
  // Leaves stop and limit at their defaults, so this form counts the operations first.
  return fault_loop(FaultLoop{prepare, job, check, code});
}
