// Tsetupzeiglwsfrm and FltkSetupUi::show_drive_choice.
#include "installer/windows/setupzeiglws.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "installer/windows/fltk_setup_ui.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/window_keys.h"

namespace {
constexpr int default_font_size = 11;  // 8 pt
constexpr int arial_eleven_point = 15;
constexpr int item_height = 20;
constexpr int group_frame = 32;        // caption line and bottom margin of the group
constexpr int smallest_size = 11;

// The sans-serif face standing in for Arial runs wider: a label that would reach past the
// window's right edge gets a smaller size instead of being cut off.
void fit_to_window(Fl_Box* label, int right_edge) {
  fl_open_display();
  int size = label->labelsize();
  for (; size > smallest_size; --size) {
    fl_font(label->labelfont(), size);
    if (label->x() + static_cast<int>(fl_width(label->label())) <= right_edge) break;
  }
  label->labelsize(size);
}
}  // namespace

Tsetupzeiglwsfrm::Tsetupzeiglwsfrm(const DriveChoiceWindow& w)
    : Fl_Double_Window(client_width, client_height) {
  label("");
  size_range(client_width, client_height, client_width, client_height);
  // No title-bar buttons and no cancel button: Escape does nothing, a close request from the
  // window manager leaves without a pick.
  callback([](Fl_Widget* win, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    win->hide();
  });

  Label1 = new Fl_Box(20, 16, 381, 25);
  Label1->box(FL_NO_BOX);
  Label1->labelsize(arial_eleven_point);
  Label1->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  Label1->copy_label(label_text(w.label1).c_str());

  Label3 = new Fl_Box(20, 48, 333, 25, "Bitte wählen Sie das entsprechende Laufwerk aus");
  Label3->box(FL_NO_BOX);
  Label3->labelsize(arial_eleven_point);
  Label3->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  fit_to_window(Label1, client_width - 8);
  fit_to_window(Label3, client_width - 8);

  const int count = static_cast<int>(w.items.size());
  RadioGroup1 = new Fl_Group(96, 88, 185, item_height * count + group_frame, "Laufwerke");
  RadioGroup1->box(FL_ENGRAVED_FRAME);
  RadioGroup1->labelsize(default_font_size);
  RadioGroup1->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  for (int i = 0; i < count; ++i) {
    auto* item = new Fl_Round_Button(RadioGroup1->x() + 8, RadioGroup1->y() + 18 + item_height * i,
                                     RadioGroup1->w() - 16, item_height);
    item->type(FL_RADIO_BUTTON);
    item->labelsize(default_font_size);
    item->copy_label(label_text(w.items[static_cast<std::size_t>(i)]).c_str());
    item->callback([](Fl_Widget* b, void* index) {
      static_cast<Tsetupzeiglwsfrm*>(b->window())
          ->RadioGroup1Click(static_cast<int>(reinterpret_cast<intptr_t>(index)));
    }, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    items.push_back(item);
  }
  RadioGroup1->end();

  button_ok = new Fl_Button(128, 256, 113, 33, "S&chließen");
  button_ok->labelsize(default_font_size);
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
