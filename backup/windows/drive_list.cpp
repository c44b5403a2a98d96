// The radio group and label fitting of the drive choice windows.
#include "backup/windows/drive_list.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdint>

#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"

namespace {
constexpr int item_height = 20;
constexpr int group_width = 185;
constexpr int group_frame = 32;  // caption line and bottom margin of the group
constexpr int item_inset = 8;
constexpr int button_gap = 4;     // between the group and the button below it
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

}  // namespace

void fit_to_window(Fl_Widget* label, int right_edge) {
  fl_open_display();
  int size = label->labelsize();
  for (; size > font_size::pt8; --size) {  // no smaller than the default font
    fl_font(label->labelfont(), size);
    if (label->x() + static_cast<int>(fl_width(label->label())) <= right_edge) break;
  }
  label->labelsize(size);
}

int drive_item_height(int y, int bottom, int count) {
  if (count <= 0) return item_height;
  const int fits = (bottom - button_gap - y - group_frame) / count;
  return fits < item_height ? (fits < smallest_item ? smallest_item : fits) : item_height;
}

Fl_Group* add_drive_group(int x, int y, int first_item, int bottom, const std::vector<std::string>& drives,
                          Fl_Callback* pick, std::vector<Fl_Round_Button*>& items) {
  const int count = static_cast<int>(drives.size());
  const int item_height = drive_item_height(y, bottom, count);
  auto* group = new DriveGroup(x, y, group_width, item_height * count + group_frame, "Laufwerke");
  group->box(FL_ENGRAVED_FRAME);
  group->labelsize(font_size::pt8);
  for (int i = 0; i < count; ++i) {
    auto* item = new Fl_Round_Button(x + item_inset, y + first_item + item_height * i,
                                     group_width - 2 * item_inset, item_height);
    item->type(FL_RADIO_BUTTON);
    item->labelsize(font_size::pt8);
    item->copy_label(label_text(drives[static_cast<std::size_t>(i)]).c_str());
    item->callback(pick, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    items.push_back(item);
  }
  return group;
}
