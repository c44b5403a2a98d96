// Main of the window tests (run under Xvfb): ends of the program become ProgramExit exceptions.
#include <gtest/gtest.h>

#include "platform/system.h"
#include "tests/support/test_drives.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::set_exit_hook([](int status, bool handlers) { throw ProgramExit{status, handlers}; });
  return RUN_ALL_TESTS();
}
