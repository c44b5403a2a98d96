// Every window drawn larger by the desktop's scale factor (platform/display_scale.h): the windows
// are built at their designed sizes, and scale_window multiplies everything once before the
// first showing. At factor 1 nothing changes.
#pragma once

class Fl_Image;
class Fl_Window;

namespace scale {

// The factor of this run, read from the display's resources and the environment at first use.
double factor();
// Sets the factor (tests) and the toolkit's sizes that follow it (scroll bars, tooltips, the
// width of the frames' lines).
void set_factor(double f);
// A designed length times the factor, rounded.
int scaled(int designed);
// A length on screen in designed pixels (the inverse of scaled, rounded).
int designed(int on_screen);
// The width of the lines the windows draw (frames, the Enter arrow): the factor, rounded, at
// least 1. set_factor gives the toolkit's frames this width too.
int line_width();
// Once per window, after building and before showing: the client size (kept inside the work
// area; a centred window stays centred, one at a designed place moves to that place times the
// factor), every control's place and size, label and text sizes, pictures
// (smoothly resampled), the grids' column widths and row heights, and the fixed size range.
void scale_window(Fl_Window* w);

}  // namespace scale
