// The conversion window Tumsetzroutfrm and FltkConversionUi::run_conversion_window.
#include "conversion/windows/umsetzrout.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>

#include <utility>

#include "conversion/windows/fltk_conversion_ui.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/window_frame.h"

namespace {
constexpr int client_width = 536;
constexpr int client_height = 348;
const Fl_Color navy = fl_rgb_color(0, 0, 128);
}  // namespace

Tumsetzroutfrm::Tumsetzroutfrm(std::function<void()> work)
    : Fl_Window(client_width, client_height), work_(std::move(work)) {
  label("");
  set_frame(this, Frame::bare);
  color(navy);
  // Neither the close box nor Escape ends the window: only the finished work does.
  callback([](Fl_Widget*, void*) {});

  Label1 = new Fl_Box(56, 136, 409, 72,
                      "TELMOR wird auf die aktuelle Version umgesetzt, bitte haben Sie Geduld.");
  Label1->box(FL_NO_BOX);
  Label1->labelfont(FL_HELVETICA);
  Label1->labelsize(font_size::pt16);
  Label1->labelcolor(FL_YELLOW);
  Label1->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  end();

  fltk_ui::centre(this);
  // Timer1 is enabled from creation on.
  Fl::add_timeout(timer1_interval_s, Timer1, this);
}

Tumsetzroutfrm::~Tumsetzroutfrm() { Fl::remove_timeout(Timer1, this); }

void Tumsetzroutfrm::Timer1(void* self) { static_cast<Tumsetzroutfrm*>(self)->Timer1Timer(); }

// Runs once: the timer is off before the work starts. The window is not repainted meanwhile.
void Tumsetzroutfrm::Timer1Timer() {
  Fl::remove_timeout(Timer1, this);
  if (work_) work_();
  hide();
}

void FltkConversionUi::run_conversion_window(const std::function<void()>& work) {
  Tumsetzroutfrm frm(work);
  fltk_ui::run_modal(&frm);
}
