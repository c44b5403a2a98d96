// Main of the window tests (run under Xvfb): ends of the program become ProgramExit exceptions.
#include <gtest/gtest.h>

#include "platform/system.h"
#include "runtime/windows/scale.h"
#include "tests/support/test_drives.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::set_exit_hook([](int status, bool handlers) { throw ProgramExit{status, handlers}; });
  // The windows at their designed sizes, whatever the desktop of the person running the tests
  // says; the scaled windows' tests set their own factors.
  scale::set_factor(1.0);
  return RUN_ALL_TESTS();
}
