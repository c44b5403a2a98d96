// Help window Thilfefrm and FltkUi::show_help_window.
#include "runtime/windows/hilfe.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/window_frame.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/pictures.h"

// Shows one help topic in a modal window until the user closes it. The topic's lines are joined
// into a single label text, each ended by a line break, so "a" and an empty line give "a", break,
// break. The close button, Enter and the title bar's close box all end in hide(), on which
// run_modal returns; no result is handed back.
std::string help_text(const HelpWindow& w) {
  std::string text;
  for (const auto& line : w.lines) text += label_text(line) + "\n";
  return text;
}

Thilfefrm::Thilfefrm(const HelpWindow& w) : Fl_Double_Window(633, 341) {
  copy_label(fltk_ui::u8(w.caption).c_str());
  color(fl_rgb_color(192, 220, 192));
  size_range(633, 341, 633, 341);
  set_frame(this, Frame::closable);
  // The title bar's close box closes the window; Escape does not.
  callback([](Fl_Widget* win, void*) {
    // FLTK runs the window's callback for an unused Escape just as for the close box, so only the
    // current event tells them apart.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    win->hide();
  });

  button_ende = new Fl_Button(264, 296, 113, 33);
  button_ende->copy_label(label_text(w.close_caption).c_str());
  button_ende->labelsize(font_size::pt8);
  button_ende->callback([](Fl_Widget* b, void*) { static_cast<Thilfefrm*>(b->window())->button_endeClick(); });

  StaticText1 = new Fl_Box(8, 72, 601, 201);
  StaticText1->box(FL_NO_BOX);
  StaticText1->copy_label(help_text(w).c_str());
  StaticText1->labelfont(FL_COURIER);
  StaticText1->labelsize(font_size::pt10);
  // Without FL_ALIGN_WRAP a long line is clipped at the right edge, which keeps the columns of the
  // fixed-pitch text intact.
  StaticText1->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT | FL_ALIGN_CLIP);

  Image1 = new Fl_Box(0, 0, 65, 105);
  Image1->box(FL_NO_BOX);
  Image1->image(help_picture());

  end();
  // The picture lies beneath the texts that run over its right and lower part.
  insert(*Image1, 0);
}

void Thilfefrm::show() {
  Fl_Double_Window::show();
  button_ende->take_focus();
}

void Thilfefrm::button_endeClick() { hide(); }

int Thilfefrm::handle(int event) {
  if (event == FL_FOCUS) {
    button_ende->take_focus();
    return 1;
  }
  // FLTK offers a key nobody used again as FL_SHORTCUT, hence both events. Going through
  // do_callback gives Enter the same path as a click.
  if ((event == FL_KEYDOWN || event == FL_SHORTCUT) &&
      (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    button_ende->do_callback();
    return 1;
  }
  return Fl_Double_Window::handle(event);
}

void FltkUi::show_help_window(const HelpWindow& w) {
  Thilfefrm form(w);
  fltk_ui::centre(&form);
  fltk_ui::run_modal(&form);
}
