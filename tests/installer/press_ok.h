// Pressing "OK" in the setup window from a logic test: the installation run always ends the
// program, which the test mains turn into ProgramExit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/install_run.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

// Runs k_okClick with `letter` in Edit1; returns the exit status.
inline int press_ok(ScriptedUi& ui, const std::string& letter) {
  ui.letter = letter;
  const int status = exit_status_of(k_okClick);
  if (status == -1) ADD_FAILURE() << "k_okClick returned";
  return status;
}

// The texts of the plain message boxes shown, in order.
inline std::vector<std::string> message_boxes(const ScriptedUi& ui) {
  std::vector<std::string> out;
  for (const auto& e : ui.of_kind("message_box")) out.push_back(e.text);
  return out;
}
