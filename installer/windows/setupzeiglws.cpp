// Tsetupzeiglwsfrm and FltkSetupUi::show_drive_choice.
#include "installer/windows/setupzeiglws.h"

#include <FL/Fl.H>

#include "backup/windows/drive_list.h"
#include "installer/windows/fltk_setup_ui.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/window_keys.h"
#include "runtime/windows/window_frame.h"

namespace {
constexpr int button_top = 256;
}  // namespace

Tsetupzeiglwsfrm::Tsetupzeiglwsfrm(const DriveChoiceWindow& w)
    : Fl_Double_Window(client_width, client_height) {
  label("");
  size_range(client_width, client_height, client_width, client_height);
  // No caption, no title-bar buttons and no cancel button: neither Escape nor a close request
  // from the window manager ends it; only "Schließen" does.
  set_frame(this, Frame::bare);
  callback([](Fl_Widget*, void*) {});

  Label1 = new Fl_Box(20, 16, 381, 25);
  Label1->box(FL_NO_BOX);
  Label1->labelsize(font_size::pt11);
  Label1->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  Label1->copy_label(label_text(w.label1).c_str());

  Label3 = new Fl_Box(20, 48, 333, 25, "Bitte wählen Sie das entsprechende Laufwerk aus");
  Label3->box(FL_NO_BOX);
  Label3->labelsize(font_size::pt11);
  Label3->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  fit_to_window(Label1, client_width - 8);
  fit_to_window(Label3, client_width - 8);

  RadioGroup1 = add_drive_group(96, 88, 18, button_top, w.items, [](Fl_Widget* b, void* index) {
    static_cast<Tsetupzeiglwsfrm*>(b->window())
        ->RadioGroup1Click(static_cast<int>(reinterpret_cast<intptr_t>(index)));
  }, items);
  RadioGroup1->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  RadioGroup1->end();

  button_ok = new Fl_Button(128, button_top, 113, 33, "S&chließen");
  button_ok->labelsize(font_size::pt8);
  button_ok->callback([](Fl_Widget* b, void*) {
    static_cast<Tsetupzeiglwsfrm*>(b->window())->button_okClick();
  });
  button_ok->deactivate();
  end();
}

void Tsetupzeiglwsfrm::RadioGroup1Click(int index) {
  chosen_index = items.at(static_cast<std::size_t>(index - 1))->value() ? index : 0;
  button_ok->activate();
}

void Tsetupzeiglwsfrm::button_okClick() { hide(); }

int Tsetupzeiglwsfrm::handle(int event) {
  // Enter closes through the button once a pick has enabled it.
  if (window_keys::enter_on_focused_button(this, event)) return 1;
  return Fl_Double_Window::handle(event);
}

int FltkSetupUi::show_drive_choice(const DriveChoiceWindow& w) {
  Tsetupzeiglwsfrm form(w);
  fltk_ui::centre(&form);
  fltk_ui::run_modal(&form);
  return form.chosen_index;
}
