// The drive entry window Tdatensicherlwfrm and FltkBackupUi::show_drive_entry.
#include "backup/windows/datensicherlw.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>

#include "backup/windows/fltk_backup_ui.h"
#include "runtime/text.h"
#include "runtime/windows/buttons.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/window_keys.h"

int DriveLetterInput::handle(int event) {
  const int used = Fl_Input::handle(event);
  fltk_ui::keep_application_cursor(this, event);
  if (event == FL_KEYBOARD || event == FL_PASTE) {
    const std::string upper = upper_ascii(value());
    if (upper != value()) {
      const int pos = position();
      value(upper.c_str());
      position(pos);
    }
  }
  return used;
}

namespace {
// How often the window looks for the proposal while it waits for the person.
constexpr double proposal_poll_seconds = 0.02;
}  // namespace

Tdatensicherlwfrm::Tdatensicherlwfrm(const DriveEntryWindow& w)
    : Fl_Double_Window(366, 214, "Sicherungslaufwerk"),
      on_ok_(w.on_ok),
      proposal_later_(w.proposal_later),
      shown_at_first_(fltk_ui::u8(w.proposal)) {
  color(FL_BACKGROUND_COLOR);
  size_range(366, 214, 366, 214);
  // Escape acts as the cancel button. The window has no close box: a close request from the
  // window manager changes nothing.
  callback([](Fl_Widget* win, void*) {
    if (Fl::event() == FL_CLOSE) return;
    static_cast<Tdatensicherlwfrm*>(win)->abbrechenClick();
  });

  Label1 = new Fl_Box(209, 56, 48, 20);
  Label1->copy_label(label_text(w.label1).c_str());
  Label1->labelsize(font_size::pt12);
  Label1->labelcolor(FL_BLACK);
  Label1->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);

  Edit1 = new DriveLetterInput(264, 56, 25, 25);
  Edit1->maximum_size(1);
  Edit1->textsize(font_size::pt11);
  Edit1->value(fltk_ui::u8(w.proposal).c_str());

  ok = new EnterButton(40, 128, 113, 33, "&OK");
  ok->labelsize(font_size::pt8);
  ok->callback([](Fl_Widget* b, void*) { static_cast<Tdatensicherlwfrm*>(b->window())->okClick(); });

  abbrechen = new Fl_Button(208, 128, 113, 33);
  abbrechen->copy_label(label_text(w.cancel_caption).c_str());
  abbrechen->labelsize(font_size::pt8);
  abbrechen->callback(
      [](Fl_Widget* b, void*) { static_cast<Tdatensicherlwfrm*>(b->window())->abbrechenClick(); });
  end();
  fltk_ui::centre(this);
}

Tdatensicherlwfrm::~Tdatensicherlwfrm() { Fl::remove_timeout(proposal_timer, this); }

// The field takes the focus, its text selected, once the window is on screen and modal.
void Tdatensicherlwfrm::show() {
  const bool first = !shown();
  Fl_Double_Window::show();
  if (!first) return;
  fltk_ui::focus_field(Edit1);
  if (proposal_later_) Fl::add_timeout(proposal_poll_seconds, proposal_timer, this);
}

void Tdatensicherlwfrm::proposal_timer(void* self) {
  auto* form = static_cast<Tdatensicherlwfrm*>(self);
  const std::optional<std::string> proposal = form->proposal_later_(0);
  if (!proposal) {
    Fl::repeat_timeout(proposal_poll_seconds, proposal_timer, self);
    return;
  }
  // A letter the person typed meanwhile is kept, and so is a button the person went on to.
  if (form->shown_at_first_ == form->Edit1->value()) {
    form->Edit1->value(fltk_ui::u8(*proposal).c_str());
    if (Fl::focus() == form->Edit1) fltk_ui::focus_field(form->Edit1);
  }
  if (form->ok_waiting_) {
    form->ok_waiting_ = false;
    form->okClick();
  }
}

int Tdatensicherlwfrm::handle(int event) {
  if (window_keys::enter_on_focused_button(this, event)) return 1;
  return Fl_Double_Window::handle(event);
}

void Tdatensicherlwfrm::okClick() {
  // OK before the proposal has come waits for it (at most the scan's bound), then takes the field.
  if (Fl::has_timeout(proposal_timer, this)) {
    ok_waiting_ = true;
    return;
  }
  if (on_ok_ && on_ok_(cp1252(Edit1->value()))) {
    hide();
    return;
  }
  fltk_ui::focus_field(Edit1);
}

void Tdatensicherlwfrm::abbrechenClick() {
  Fl::remove_timeout(proposal_timer, this);
  hide();
}

void FltkBackupUi::show_drive_entry(const DriveEntryWindow& w) {
  Tdatensicherlwfrm form(w);
  fltk_ui::run_modal(&form);
}
