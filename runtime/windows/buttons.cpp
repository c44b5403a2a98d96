// Drawing of the Enter button's arrow and of the radio items on a high-resolution screen.
#include "runtime/windows/buttons.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "runtime/windows/scale.h"

namespace {

// The Enter key's arrow in the box x, y, w, h: a stem down from the upper right, a stroke to the
// left and a head at its end, in lines `px` thick.
void draw_enter_arrow(int x, int y, int w, int h, int px, Fl_Color colour) {
  const int size = std::min(w, h);
  const int head = std::max(3, size / 5);  // half the head's height, and its length
  const int length = size * 2 / 3;
  const int left = x + (w - length) / 2, right = left + length;
  const int mid = y + h / 2;
  fl_color(colour);
  fl_line_style(FL_SOLID | FL_CAP_SQUARE, px);
  fl_line(right - px / 2, mid - head, right - px / 2, mid);
  fl_line(right - px / 2, mid, left + head, mid);
  fl_line_style(0);
  fl_polygon(left, mid, left + head, mid - head, left + head, mid + head);
}

}  // namespace

void EnterButton::draw() {
  const int px = scale::line_width();
  if (px == 1 || type() == FL_HIDDEN_BUTTON) return Fl_Return_Button::draw();
  const bool down = value() != 0;
  draw_box(down ? (down_box() ? down_box() : fl_down(box())) : box(),
           down ? selection_color() : color());
  const int side = std::min(h(), w() / 3);
  const int margin = scale::scaled(4);
  draw_enter_arrow(x() + w() - side - margin, y(), side, h(), px,
                   active_r() ? labelcolor() : fl_inactive(labelcolor()));
  draw_label(x(), y(), w() - side + margin, h());
  if (Fl::focus() == this) draw_focus();
}

void RadioItem::draw() {
  if (scale::line_width() == 1) return Fl_Round_Button::draw();
  if (box()) draw_box(this == Fl::pushed() ? fl_down(box()) : box(), color());
  const int size = labelsize();  // the circle's diameter, as the toolkit draws it
  const int gap = scale::scaled(2);
  const int circle_x = x() + Fl::box_dx(box()) + gap, circle_y = y() + (h() - size) / 2;
  draw_box(down_box(), circle_x, circle_y, size, size, FL_BACKGROUND2_COLOR);
  if (value()) {
    int dot = size / 2;
    if ((size - dot) % 2 != 0) ++dot;  // centred to the pixel
    fl_color(active_r() ? selection_color() : fl_inactive(selection_color()));
    fl_pie(circle_x + (size - dot) / 2, circle_y + (size - dot) / 2, dot, dot, 0, 360);
  }
  const int label_x = circle_x + size + gap;
  draw_label(label_x, y(), x() + w() - Fl::box_dx(box()) - label_x, h());
  if (Fl::focus() == this) draw_focus();
}
