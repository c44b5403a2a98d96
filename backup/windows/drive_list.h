// What the two drive choice windows (Tinputzeiglwsfrm, the setup's Tsetupzeiglwsfrm) build
// alike: the "Laufwerke" radio group, and labels kept inside the window.
#pragma once

#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

class Fl_Group;
class Fl_Round_Button;

// The sans-serif face standing in for Arial runs wider: a label that would reach past
// `right_edge` gets a smaller size instead of being cut off.
void fit_to_window(Fl_Widget* label, int right_edge);

// The group "Laufwerke" at (x, y), a radio item per drive, the first `first_item` below the
// group's top edge; it grows with the items, 20 pixels each, as far as `bottom` (the top of the
// button below it): more items than fit so get less height each, so that every one stays in
// sight and can be clicked. Item i (from 1) calls `pick` with i as its data. The items go into
// `items`, in order. The caller ends the group.
Fl_Group* add_drive_group(int x, int y, int first_item, int bottom, const std::vector<std::string>& drives,
                          Fl_Callback* pick, std::vector<Fl_Round_Button*>& items);
// The height of one item when `count` items share a group from `y` down to `bottom`.
int drive_item_height(int y, int bottom, int count);
