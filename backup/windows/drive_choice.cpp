// The drive choice window DriveChoiceForm, its radio group and the fitting of its labels.
#include "backup/windows/drive_choice.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdint>

#include "runtime/windows/buttons.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/window_keys.h"

namespace {
constexpr int item_height = 20;
constexpr int group_left = 96;
constexpr int group_top = 88;
constexpr int group_width = 185;
constexpr int group_frame = 32;  // caption line and bottom margin of the group
constexpr int item_inset = 8;
constexpr int button_top = 256;
constexpr int button_gap = 4;      // between the group and the button below it
constexpr int smallest_item = 12;  // still holds a line of the 8-point font
// The group is one stop of the Tab key, as radio groups are where these windows come from: Tab
// and Shift+Tab from an item go on to the control after or before the group (the window's
// navigation), not to the next item. Without this the Tab that should reach "Schließen" lands on
// the second item, and the Enter meant for the button is lost.
class DriveGroup : public Fl_Group {
 public:
  using Fl_Group::Fl_Group;
  int handle(int event) override {
    if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab && contains(Fl::focus())) return 0;
    return Fl_Group::handle(event);
  }
};

// The sans-serif face standing in for Arial runs wider: a label that would reach past
// `right_edge` gets a smaller size instead of being cut off.
void fit_to_window(Fl_Widget* label, int right_edge) {
  fl_open_display();
  int size = label->labelsize();
  for (; size > font_size::pt8; --size) {  // no smaller than the default font
    fl_font(label->labelfont(), size);
    if (label->x() + static_cast<int>(fl_width(label->label())) <= right_edge) break;
  }
  label->labelsize(size);
}

// The height of one item when `count` items share a group from `y` down to `bottom`.
int drive_item_height(int y, int bottom, int count) {
  if (count <= 0) return item_height;
  const int fits = (bottom - button_gap - y - group_frame) / count;
  return fits < item_height ? (fits < smallest_item ? smallest_item : fits) : item_height;
}

// The group "Laufwerke", a radio item per drive, the first `first_item` below the group's top
// edge; it grows with the items, 20 pixels each, as far as the button below it: more items than
// fit so get less height each, so that every one stays in sight and can be clicked. Item i (from
// 1) calls `pick` with i as its data. The items go into `items`, in order. The caller ends the
// group.
Fl_Group* add_drive_group(int first_item, const std::vector<std::string>& drives, Fl_Callback* pick,
                          std::vector<Fl_Round_Button*>& items) {
  const int count = static_cast<int>(drives.size());
  const int height = drive_item_height(group_top, button_top, count);
  auto* group =
      new DriveGroup(group_left, group_top, group_width, height * count + group_frame, "Laufwerke");
  group->box(FL_ENGRAVED_FRAME);
  group->labelsize(font_size::pt8);
  for (int i = 0; i < count; ++i) {
    auto* item = new RadioItem(group_left + item_inset, group_top + first_item + height * i,
                               group_width - 2 * item_inset, height);
    item->type(FL_RADIO_BUTTON);
    item->labelsize(font_size::pt8);
    item->copy_label(label_text(drives[static_cast<std::size_t>(i)]).c_str());
    item->callback(pick, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    items.push_back(item);
  }
  return group;
}

Fl_Box* add_label(int y, int width, const char* text) {
  auto* label = new Fl_Box(20, y, width, 25);
  label->box(FL_NO_BOX);
  label->labelsize(font_size::pt11);
  label->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);  // vertically centred
  label->copy_label(text);
  return label;
}

DriveChoiceForm* form_of(Fl_Widget* w) { return static_cast<DriveChoiceForm*>(w->window()); }

void item_picked(Fl_Widget* item, void* index) {
  form_of(item)->RadioGroup1Click(static_cast<int>(reinterpret_cast<intptr_t>(index)));
}

}  // namespace

DriveChoiceForm::DriveChoiceForm(const DriveChoiceWindow& w, const DriveChoiceLook& look)
    : Fl_Double_Window(look.client_width, client_height) {
  label("");  // no caption text
  size_range(look.client_width, client_height, look.client_width, client_height);
  set_frame(this, look.frame);
  // A choice is always made: neither Escape nor a close request from the window manager ends
  // the window, only "Schließen" does.
  callback([](Fl_Widget*, void*) {});

  Label1 = add_label(16, look.label1_width, label_text(w.label1).c_str());
  Label3 = add_label(48, 333, "Bitte wählen Sie das entsprechende Laufwerk aus");
  fit_to_window(Label1, look.client_width - 8);
  fit_to_window(Label3, look.client_width - 8);

  RadioGroup1 = add_drive_group(look.first_item, w.items, item_picked, items);
  RadioGroup1->align(look.group_caption);
  RadioGroup1->end();

  button_ok = new Fl_Button(128, button_top, 113, 33, "S&chließen");
  button_ok->labelsize(font_size::pt8);
  button_ok->callback([](Fl_Widget* b, void*) { form_of(b)->button_okClick(); });
  button_ok->deactivate();
  end();
  fltk_ui::centre(this);
}

// A window built but never shown modally (run_modal forgets it) leaves no frame choice behind
// for the next window at its address.
DriveChoiceForm::~DriveChoiceForm() { forget_frame(this); }

void DriveChoiceForm::RadioGroup1Click(int index) {
  chosen_index = items.at(static_cast<std::size_t>(index - 1))->value() ? index : 0;
  button_ok->activate();
}

void DriveChoiceForm::button_okClick() { hide(); }

int DriveChoiceForm::handle(int event) {
  // Enter closes through the button once a pick has enabled it.
  if (window_keys::enter_on_focused_button(this, event)) return 1;
  return Fl_Double_Window::handle(event);
}
