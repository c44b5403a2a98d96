// What the window manager gives each window: its caption, its title-bar buttons and the
// functions behind them (the Motif and EWMH hints), and a window name in the encoding its type
// says. Without a window manager the hints change nothing.
#pragma once

class Fl_Window;

enum class Frame {
  main,      // caption, minimise and close; fixed size: the setup window
  dialog,    // caption without title-bar buttons, cannot be closed: the default of modal windows
  closable,  // caption with minimise and close: the help window, the table viewer, message boxes
  bare,      // a border, no caption and no buttons: the setup's drive choice, the conversion window
};

// Chooses the frame of a window before it shows; run_modal gives unchosen windows `dialog`.
void set_frame(Fl_Window* w, Frame frame);
// The frame chosen for `w`, or `fallback` when none was.
Frame frame_of(Fl_Window* w, Frame fallback);
// Forgets the choice (the window is going away).
void forget_frame(Fl_Window* w);
// Tells the window manager, once `w` is shown: the hints of its frame, the window type (normal
// or dialog) and WM_NAME as Latin-1 text (or compound text where Latin-1 falls short).
void apply_frame(Fl_Window* w, Frame frame);
// WM_NAME and WM_ICON_NAME of a shown window again, after its caption changed.
void apply_window_name(Fl_Window* w);
