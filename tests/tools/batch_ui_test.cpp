// The medium maker's window-less interface: its waits sleep.
#include "tools/batch_ui.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/system.h"
#include "runtime/utilities.h"

namespace {

TEST(BatchUi, WaitMsSleepsItsDuration) {
  BatchUi batch;
  set_ui(&batch);
  const uint32_t start = platform::tick_count();
  const std::clock_t cpu_start = std::clock();
  wait_ms(300);
  const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const uint32_t elapsed = platform::tick_count() - start;
  set_ui(nullptr);
  EXPECT_GE(elapsed, 300u);
  EXPECT_LT(cpu_ms, 60.0);
}

}  // namespace
