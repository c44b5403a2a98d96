// The fault loop shared by the extraction, restore, backup and conversion tests.
#include "tests/support/fault_loop.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "tests/support/test_drives.h"

namespace {

FaultRun run_once(const std::function<void()>& prepare, const std::function<void()>& job,
                  int64_t n, bool persistent, int code) {
  prepare();
  platform::reset_faults();
  if (n > 0) platform::inject_fault_at(n, code, persistent);
  FaultRun run{n, persistent, false, 0};
  try {
    job();
  } catch (const ProgramExit& e) {
    run.stopped = true;
    run.exit_status = e.status;
  }
  return run;
}

}  // namespace

int64_t fault_loop(const std::function<void()>& prepare, const std::function<void()>& job,
                   const std::function<void(const FaultRun&)>& check, int code) {
  run_once(prepare, job, 0, false, code);
  const int64_t ops = platform::file_op_count();
  EXPECT_GT(ops, 0) << "the job did no file operation";
  for (bool persistent : {false, true}) {
    for (int64_t n = 1; n <= ops; ++n) {
      SCOPED_TRACE(testing::Message() << "failing operation " << n << " of " << ops
                                      << (persistent ? ", persistent" : ", transient"));
      FaultRun run = run_once(prepare, job, n, persistent, code);
      check(run);
      platform::reset_faults();
    }
  }
  return ops;
}
