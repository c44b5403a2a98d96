// The medium maker's window-less interface: its waits sleep.
#include "tools/batch_ui.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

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

// The engines speak of the drives and set numbers the tool maps for itself: their numbered
// information is held back and printed only when the command fails; errors, error reports and
// the fatal stop's box are printed at once.
TEST(BatchUi, HoldsBackNumberedInformationUntilAskedFor) {
  BatchUi batch;
  InfoWindow done;
  done.caption = "Information  (9415)";
  done.text = "Die Datensicherung Nr. 1 auf Laufwerk D wurde erstellt.";
  InfoWindow error;
  error.caption = "Fehler  (9406)";
  error.text = "Falsche Eingabe";
  error.error_style = true;
  InfoWindow report;  // report_error's box: no caption
  report.text = "Programmfehler Nr. 201";
  InfoWindow fatal;
  fatal.caption = "Abbruch";
  fatal.text = "Fehler 0012:005";
  testing::internal::CaptureStderr();
  for (const InfoWindow* w : {&done, &error, &report, &fatal}) batch.show_info_window(*w);
  const std::string at_once = testing::internal::GetCapturedStderr();
  EXPECT_EQ(at_once, "Fehler  (9406): Falsche Eingabe\nProgrammfehler Nr. 201\nAbbruch: Fehler 0012:005\n");
  testing::internal::CaptureStderr();
  batch.print_held();
  batch.print_held();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Information  (9415): Die Datensicherung Nr. 1 auf Laufwerk D wurde erstellt.\n");
}

}  // namespace
