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

Tdatensicherlwfrm::Tdatensicherlwfrm(const DriveEntryWindow& w)
    : Fl_Double_Window(366, 214, "Sicherungslaufwerk"), on_ok_(w.on_ok) {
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

// The field takes the focus, its text selected, once the window is on screen and modal.
void Tdatensicherlwfrm::show() {
  const bool first = !shown();
  Fl_Double_Window::show();
  if (first) fltk_ui::focus_field(Edit1);
}

int Tdatensicherlwfrm::handle(int event) {
  if (window_keys::enter_on_focused_button(this, event)) return 1;
  return Fl_Double_Window::handle(event);
}

void Tdatensicherlwfrm::okClick() {
  if (on_ok_ && on_ok_(cp1252(Edit1->value()))) {
    hide();
    return;
  }
  fltk_ui::focus_field(Edit1);
}

void Tdatensicherlwfrm::abbrechenClick() { hide(); }

void FltkBackupUi::show_drive_entry(const DriveEntryWindow& w) {
  Tdatensicherlwfrm form(w);
  fltk_ui::run_modal(&form);
}
