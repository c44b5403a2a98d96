// Shared set-up of the backup tests: temporary drives C and D, a scripted user interface and a
// small catalogue whose texts name their own kind and number ("I9403 <$$$>"), so a test can see
// which message appeared with which insert.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

// Writes the test catalogue to <drive>:\WTELMORD\TDB\text.txt and opens it.
void open_test_catalogue(const TempDrives& drives, char drive = 'C');

class BackupTest : public testing::Test {
 protected:
  BackupTest();

  // The text of catalogue entry kind+number as the fixture catalogue holds it, insert filled.
  static std::string msg(const std::string& id, const std::string& insert = "");
  // Texts of the info and error windows shown, in order.
  std::vector<std::string> messages() const;

  TempDrives drives{"CD"};
  ScopedScriptedUi scripted;
  ScriptedUi& sui = scripted.ui;
};
