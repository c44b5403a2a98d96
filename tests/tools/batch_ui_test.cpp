// The medium maker's window-less interface: it waits for nobody.
#include "tools/batch_ui.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"
#include "runtime/utilities.h"

namespace {

TEST(BatchUi, WaitsForNobody) {
  // The progress display's closing pause is a second for a person to read; a batch tool has
  // none to give it to.
  BatchUi batch;
  set_ui(&batch);
  const uint32_t start = platform::tick_count();
  wait_ms(1000);
  const uint32_t elapsed = platform::tick_count() - start;
  set_ui(nullptr);
  EXPECT_LT(elapsed, 1000u);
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
