// The backup drive choice Tinputzeiglwsfrm and FltkBackupUi::show_backup_drive_choice.
#include "backup/windows/inputzeiglws.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include "backup/windows/drive_list.h"
#include "backup/windows/fltk_backup_ui.h"
#include "runtime/text.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/window_keys.h"

namespace {
constexpr int button_top = 256;
}  // namespace

Tinputzeiglwsfrm::Tinputzeiglwsfrm(const DriveChoiceWindow& w) : Fl_Double_Window(478, 315) {
  color(FL_BACKGROUND_COLOR);
  size_range(478, 315, 478, 315);
  // A choice is always made: nothing but the button closes the window.
  callback([](Fl_Widget*, void*) {});

  Label1 = new Fl_Box(20, 16, 437, 25);
  Label1->copy_label(label_text(w.label1).c_str());
  Label1->labelsize(font_size::pt11);
  Label1->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);

  Label3 = new Fl_Box(20, 48, 333, 25, nullptr);
  Label3->copy_label("Bitte wählen Sie das entsprechende Laufwerk aus");
  Label3->labelsize(font_size::pt11);
  Label3->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  fit_to_window(Label1, this->w() - 8);
  fit_to_window(Label3, this->w() - 8);

  RadioGroup1 = add_drive_group(96, 88, 16, button_top, w.items, [](Fl_Widget* b, void* index) {
    static_cast<Tinputzeiglwsfrm*>(b->window())
        ->RadioGroup1Click(static_cast<int>(reinterpret_cast<intptr_t>(index)));
  }, items);
  RadioGroup1->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
  RadioGroup1->end();

  button_ok = new Fl_Button(128, button_top, 113, 33);
  button_ok->copy_label("S&chließen");  // the source is UTF-8, as FLTK wants it
  button_ok->labelsize(font_size::pt8);
  button_ok->deactivate();
  button_ok->callback(
      [](Fl_Widget* b, void*) { static_cast<Tinputzeiglwsfrm*>(b->window())->button_okClick(); });
  end();
  fltk_ui::centre(this);
}

void Tinputzeiglwsfrm::RadioGroup1Click(int index) {
  choice = index;
  button_ok->activate();
}

void Tinputzeiglwsfrm::button_okClick() { hide(); }

int Tinputzeiglwsfrm::handle(int event) {
  if (window_keys::enter_on_focused_button(this, event)) return 1;
  return Fl_Double_Window::handle(event);
}

int FltkBackupUi::show_backup_drive_choice(const DriveChoiceWindow& w) {
  Tinputzeiglwsfrm form(w);
  fltk_ui::run_modal(&form);
  return form.choice;
}
