// Information window Tinfofrm and FltkUi::show_info_window.
#include "runtime/windows/info.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>

#include "runtime/windows/buttons.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/pictures.h"
#include "runtime/windows/window_keys.h"

Tinfofrm::Tinfofrm(const InfoWindow& w) : Fl_Double_Window(588, 145) {
  copy_label(fltk_ui::u8(w.caption).c_str());
  color(FL_BACKGROUND_COLOR);
  size_range(588, 145, 588, 145);  // fixed border
  // No title-bar buttons: the window closes only through its buttons.
  callback([](Fl_Widget*, void*) {});

  button_ok = new EnterButton(56, 96, 113, 33, "&OK");
  button_ok->labelsize(font_size::pt8);
  button_ok->callback([](Fl_Widget* b, void*) { static_cast<Tinfofrm*>(b->window())->button_okClick(); });

  button_esc = new Fl_Button(224, 96, 113, 33);
  button_esc->copy_label(label_text(w.cancel_caption).c_str());
  button_esc->labelsize(font_size::pt8);
  button_esc->callback([](Fl_Widget* b, void*) { static_cast<Tinfofrm*>(b->window())->button_escClick(); });
  if (!w.cancel_enabled) button_esc->deactivate();

  Label1 = new Fl_Box(56, 16, 513, 57);
  Label1->copy_label(label_text(w.text).c_str());
  Label1->labelfont(w.error_style ? FL_HELVETICA_BOLD : FL_HELVETICA);
  Label1->labelsize(font_size::pt11);
  Label1->labelcolor(w.error_style ? FL_RED : FL_BLACK);
  Label1->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP | FL_ALIGN_CLIP);

  button_Hilfe = new Fl_Button(392, 96, 113, 33);
  button_Hilfe->copy_label(label_text(w.help_caption).c_str());
  button_Hilfe->labelsize(font_size::pt8);
  button_Hilfe->callback([](Fl_Widget* b, void*) { static_cast<Tinfofrm*>(b->window())->button_HilfeClick(); });
  if (!w.help_enabled) button_Hilfe->deactivate();

  Image1 = new Fl_Box(0, 0, 65, 105);
  Image1->box(FL_NO_BOX);
  Image1->image(info_picture());

  end();
  // The picture lies beneath the texts that run over its right and lower part.
  insert(*Image1, 0);
  on_help_ = w.on_help;
  before_show = w.before_show;
}

// FLTK calls show() again on a shown window to raise it (when a window over it closes): the
// focus is set only the first time.
void Tinfofrm::show() {
  const bool first = !shown();
  Fl_Double_Window::show();
  if (first) FormActivate();
}

void Tinfofrm::FormActivate() { button_ok->take_focus(); }

void Tinfofrm::button_okClick() {
  result = WindowResult::ok;
  hide();
}

void Tinfofrm::button_escClick() {
  result = WindowResult::cancel;
  hide();
}

// Also reached by F1 while the button is disabled.
void Tinfofrm::button_HilfeClick() {
  if (on_help_) on_help_();
}

int Tinfofrm::handle(int event) {
  // Coming back (after a help window, or when X hands the keyboard back) the focus goes where
  // the user left it, else to OK.
  if (event == FL_FOCUS) {
    if (user_focus_ == nullptr || !user_focus_->take_focus()) FormActivate();
    return 1;
  }
  if (event != FL_UNFOCUS && contains(Fl::focus()) && Fl::focus() != this) user_focus_ = Fl::focus();
  if (window_keys::handle_message_keys(this, event, button_esc, button_ok,
                                       [this] { button_HilfeClick(); }))
    return 1;
  const int used = Fl_Double_Window::handle(event);
  if (event != FL_UNFOCUS && contains(Fl::focus()) && Fl::focus() != this) user_focus_ = Fl::focus();
  return used;
}

WindowResult FltkUi::show_info_window(const InfoWindow& w) {
  Tinfofrm form(w);
  fltk_ui::centre(&form);
  if (form.before_show) form.before_show();
  fltk_ui::run_modal(&form);
  return form.result;
}
