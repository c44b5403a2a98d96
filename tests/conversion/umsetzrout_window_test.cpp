// The conversion window under Xvfb: it shows, cannot be closed by the user, converts when its
// timer fires about a second later, and then closes itself.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <string>

#include "conversion/umsetzrout.h"
#include "conversion/windows/fltk_conversion_ui.h"
#include "conversion/windows/umsetzrout.h"
#include "platform/system.h"
#include "runtime/run_state.h"
#include "runtime/utilities.h"
#include "runtime/windows/fltk_ui.h"
#include "tests/support/test_drives.h"
#include "tests/support/window_steps.h"

namespace {

const std::string master_path = "WTELMORD/TMR/stamm.dat";

// Holds copies taken while the window is up, because the checks run after run_conversion has
// returned and the window is gone.
struct Probe {
  const TempDrives* drives = nullptr;
  // Set before the window is looked up, which separates a probe that was never called from one
  // that found no conversion window.
  bool ran = false;
  bool shown = false;
  int w = 0, h = 0;
  Fl_Color color = 0;
  std::string label1;
  Fl_Color label1_color = 0;
  int label1_size = 0;
  int label1_x = 0, label1_y = 0, label1_w = 0, label1_h = 0;
  bool still_shown_after_close_request = false;
  std::string version_while_waiting;
};

void probe(void* data) {
  auto* p = static_cast<Probe*>(data);
  p->ran = true;
  // Gives null if the first window is of another type. The probe then returns with shown still
  // false, and the test fails on that instead of crashing here.
  auto* frm = dynamic_cast<Tumsetzroutfrm*>(Fl::first_window());
  if (frm == nullptr) return;
  p->shown = frm->shown();
  p->w = frm->w();
  p->h = frm->h();
  p->color = frm->color();
  p->label1 = frm->Label1->label();
  p->label1_color = frm->Label1->labelcolor();
  p->label1_size = frm->Label1->labelsize();
  p->label1_x = frm->Label1->x();
  p->label1_y = frm->Label1->y();
  p->label1_w = frm->Label1->w();
  p->label1_h = frm->Label1->h();
  // What the close box and Escape do: the window must stay.
  frm->do_callback();
  p->still_shown_after_close_request = frm->shown();
  // Read while the window is still up; the four bytes are the length byte and "2.0".
  p->version_while_waiting = p->drives->read('C', master_path).substr(134, 4);
}

TEST(ConversionWindow, ShowsConvertsAfterItsTimerAndClosesItself) {
  TempDrives drives{"C"};
  std::string master(608, '\x5A');
  // The literal is split because a hex escape takes in every hex digit that follows, so "\x032.0"
  // would lose the length byte. From 2.0 only the version mark changes, so the master file is
  // enough.
  master.replace(134, 4, std::string("\x03" "2.0"));
  drives.write('C', master_path, master);
  rs().cleanup_procedure = empty_procedure;
  FltkUi fltk;
  FltkConversionUi conversion;
  set_ui(&fltk);
  set_conversion_ui(&conversion);

  Probe p;
  p.drives = &drives;
  WindowSteps steps({{window_is_up<Tumsetzroutfrm>(), [&] { probe(&p); }}});
  // Must come before run_conversion, which returns only once the window has closed.
  steps.start();
  const uint32_t start = platform::tick_count();
  run_conversion();
  const uint32_t elapsed = platform::tick_count() - start;
  // Both pointers refer to locals of this test, so they are cleared before the first ASSERT can
  // leave it early.
  set_ui(nullptr);
  set_conversion_ui(nullptr);

  ASSERT_TRUE(p.ran);
  EXPECT_TRUE(p.shown) << "the conversion window was not on screen";
  EXPECT_EQ(p.w, 536);
  EXPECT_EQ(p.h, 348);
  EXPECT_EQ(p.color, fl_rgb_color(0, 0, 128));
  EXPECT_EQ(p.label1, "TELMOR wird auf die aktuelle Version umgesetzt, bitte haben Sie Geduld.");
  EXPECT_EQ(p.label1_color, FL_YELLOW);
  EXPECT_EQ(p.label1_size, 21);
  EXPECT_EQ(p.label1_x, 56);
  EXPECT_EQ(p.label1_y, 136);
  EXPECT_EQ(p.label1_w, 409);
  EXPECT_EQ(p.label1_h, 72);
  EXPECT_TRUE(p.still_shown_after_close_request);
  EXPECT_EQ(p.version_while_waiting, std::string("\x03" "2.0")) << "converted before the timer fired";

  // Only a lower bound, with some slack below one second, so a slow machine does not fail the
  // test.
  EXPECT_GE(elapsed, 900u) << "the timer fired early";
  EXPECT_EQ(Fl::first_window(), nullptr) << "the window stayed open";
  EXPECT_EQ(rs().run_ok, 1);
  const std::string after = drives.read('C', master_path);
  EXPECT_EQ(after.substr(134, 5), std::string("\x04" "2.01"));
  // The new mark is one byte longer than the old and covers 134 to 138; all bytes around it must
  // be unchanged.
  EXPECT_EQ(after.substr(0, 134) + after.substr(139), master.substr(0, 134) + master.substr(139));
}

}  // namespace
