// Buttons that keep their proportions on a high-resolution screen: at a line width above 1
// (scale::line_width) the Enter arrow is drawn with lines that thick, and a radio item keeps
// the gaps before and after its circle in proportion to the factor. At width 1 they draw as the
// toolkit's own.
#pragma once

#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>

class EnterButton : public Fl_Return_Button {
 public:
  using Fl_Return_Button::Fl_Return_Button;
  void draw() override;
};

class RadioItem : public Fl_Round_Button {
 public:
  using Fl_Round_Button::Fl_Round_Button;
  void draw() override;
};
