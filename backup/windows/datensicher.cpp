// The backup window Tdatensicherfrm and FltkBackupUi::run_backup_window / show_progress.
#include "backup/windows/datensicher.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>

#include "backup/windows/fltk_backup_ui.h"
#include "platform/system.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"

namespace {
constexpr int client_width = 549;
constexpr int client_height = 231;
constexpr int backup_left = 210;
constexpr int backup_top = 164;
constexpr double timer_seconds = 0.010;
// Events are processed at most this often during a run: above screen rate, yet rare enough
// that a record costs no round trip to the display.
constexpr uint32_t pump_interval_ms = 15;
const Fl_Color navy = fl_rgb_color(0, 0, 128);

void timer1_cb(void* data) { static_cast<Tdatensicherfrm*>(data)->Timer1Timer(); }
}  // namespace

Tdatensicherfrm* Tdatensicherfrm::current = nullptr;

Tdatensicherfrm::Tdatensicherfrm(const BackupWindow& w, std::function<void()> work)
    : Fl_Double_Window(client_width, client_height), spec_(w), work_(std::move(work)) {
  color(FL_BACKGROUND_COLOR);
  // Equal minimum and maximum sizes keep the window from being resized.
  size_range(client_width, client_height, client_width, client_height);
  labelsize(font_size::pt8);
  // The engine's window: neither the close box nor Escape may end it.
  callback([](Fl_Widget*, void*) {});

  Label4 = new Fl_Box(20, 16, 517, 41);
  Label4->labelcolor(FL_RED);
  Label4->labelfont(FL_HELVETICA_BOLD);
  Label4->labelsize(font_size::pt11);
  Label4->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
  Label4->hide();

  Label1 = new Fl_Box(20, 72, 517, 20);
  Label1->labelcolor(navy);
  Label1->labelsize(font_size::pt11);
  Label1->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);

  ProgressBar1 = new Fl_Progress(16, 104, 520, 33);
  ProgressBar1->box(FL_BORDER_BOX);
  ProgressBar1->minimum(0);
  ProgressBar1->maximum(100);
  ProgressBar1->value(0);
  ProgressBar1->selection_color(navy);

  Label2 = new Fl_Box(20, 152, 517, 20);
  Label2->labelcolor(navy);
  Label2->labelsize(font_size::pt11);
  Label2->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  // Ends adding to this window; widgets created later would otherwise become its children.
  end();

  if (spec_.backing_up)
    position(backup_left, backup_top);
  else
    fltk_ui::centre(this);
}

Tdatensicherfrm::~Tdatensicherfrm() {
  // The timer holds a bare pointer to this window, so it must not outlive it.
  Fl::remove_timeout(timer1_cb, this);
  // Matters when work_ is left by an exception and Timer1Timer never puts the enclosing window
  // back.
  if (current == this) current = enclosing_;
}

void Tdatensicherfrm::FormActivate() {
  copy_label(fltk_ui::u8(spec_.caption).c_str());
  Fl::add_timeout(timer_seconds, timer1_cb, this);
}

// Runs the whole engine inside the timer callback, so the event loop gets no turn until work_
// returns. Meanwhile the window is painted only when events are dispatched, as show_progress does.
void Tdatensicherfrm::Timer1Timer() {
  Fl::remove_timeout(timer1_cb, this);
  Label1->copy_label(label_text(spec_.label1).c_str());
  Label4->copy_label(label_text(spec_.label4).c_str());
  if (spec_.label4_visible) Label4->show();
  redraw();
  // Remembers the window of an outer run, so that progress calls reach it again once this one is
  // done.
  enclosing_ = current;
  current = this;
  if (work_) work_();
  current = enclosing_;
  hide();
}

void Tdatensicherfrm::show_progress(int percent, const std::string& line) {
  // Must be worked out before shown_percent_ is updated, or it would never be true.
  const bool reached_end = percent == 100 && shown_percent_ != 100;
  if (percent != shown_percent_) {
    shown_percent_ = percent;
    ProgressBar1->value(static_cast<float>(percent));
  }
  if (line != shown_line_) {
    shown_line_ = line;
    Label2->copy_label(label_text(line).c_str());
    Label2->redraw();
  }
  const uint32_t now = platform::tick_count();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF8 to 7 it is 15,
  // which is enough to dispatch. Changes made in between are painted at the next dispatch.
  if (!pumped_ || reached_end || now - last_pump_ >= pump_interval_ms) {
    pumped_ = true;
    // Set before Fl::check, so a progress call made from a dispatched event does not at once
    // dispatch again.
    last_pump_ = now;
    Fl::check();
  }
}

// FormActivate only arms the timer; the work starts once run_modal processes events. The form
// lives on the stack, so `current` must no longer point to it on return, which Timer1Timer and the
// destructor see to.
void FltkBackupUi::run_backup_window(const BackupWindow& w, const std::function<void()>& work) {
  Tdatensicherfrm form(w, work);
  form.FormActivate();
  fltk_ui::run_modal(&form);
}

void FltkBackupUi::show_progress(int percent, const std::string& line) {
  // Without a running backup window there is nothing to show, but events are still dispatched,
  // here on every call.
  if (Tdatensicherfrm::current != nullptr)
    Tdatensicherfrm::current->show_progress(percent, line);
  else
    Fl::check();
}
