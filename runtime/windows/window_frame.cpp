// Window-manager hints of the program's windows.
#include "runtime/windows/window_frame.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>

namespace {

// Remembers which frame each window was given and writes it to the X server as window properties
// once the window is shown. set_frame may run long before an X window exists; frame_of reads the
// choice back, and apply_frame turns a frame into hints and sets the names as well. The table is
// keyed by the window's address, so forget_frame has to run when a window goes away, or a later
// window at the same address would inherit its frame.
std::map<const Fl_Window*, Frame>& chosen() {
  static std::map<const Fl_Window*, Frame> frames;
  return frames;
}

// Motif window-manager hints (MwmUtil.h): which fields count, then functions and decorations.
constexpr long mwm_hints_functions = 1, mwm_hints_decorations = 2;
constexpr long mwm_func_move = 4, mwm_func_minimize = 8, mwm_func_close = 32;
constexpr long mwm_decor_border = 2, mwm_decor_title = 8, mwm_decor_menu = 16, mwm_decor_minimize = 32;

struct Hints {
  long functions;
  long decorations;
  bool dialog;
};

Hints hints_of(Frame frame) {
  switch (frame) {
    case Frame::main:
      return {mwm_func_move | mwm_func_minimize | mwm_func_close,
              mwm_decor_border | mwm_decor_title | mwm_decor_menu | mwm_decor_minimize, false};
    case Frame::closable:
      // Same buttons as main; only the window type differs.
      return {mwm_func_move | mwm_func_minimize | mwm_func_close,
              mwm_decor_border | mwm_decor_title | mwm_decor_menu | mwm_decor_minimize, true};
    case Frame::bare:
      return {mwm_func_move, mwm_decor_border, true};
    case Frame::dialog:
    default:
      return {mwm_func_move, mwm_decor_border | mwm_decor_title, true};
  }
}

Atom atom(const char* name) { return XInternAtom(fl_display, name, False); }

}  // namespace

void set_frame(Fl_Window* w, Frame frame) { chosen()[w] = frame; }

Frame frame_of(Fl_Window* w, Frame fallback) {
  // A lookup with [] would add an entry for a window that never chose a frame, and the fallback
  // would then be lost.
  const auto it = chosen().find(w);
  return it == chosen().end() ? fallback : it->second;
}

void forget_frame(Fl_Window* w) { chosen().erase(w); }

void apply_window_name(Fl_Window* w) {
  if (fl_display == nullptr || !w->shown()) return;
  const Window xid = fl_xid(w);
  // FLTK writes the UTF-8 caption into WM_NAME typed as Latin-1 (STRING): older tools and window
  // managers that read it show two characters for every umlaut. _NET_WM_NAME keeps the UTF-8.
  const char* caption = w->label() != nullptr ? w->label() : "";
  const char* icon = w->iconlabel() != nullptr ? w->iconlabel() : caption;
  XTextProperty name{}, icon_name{};
  char* names[] = {const_cast<char*>(caption)};
  char* icon_names[] = {const_cast<char*>(icon)};
  // A positive result counts characters that could not be converted, and the property is still
  // filled in; negative values are errors and leave nothing to set or free.
  if (Xutf8TextListToTextProperty(fl_display, names, 1, XStdICCTextStyle, &name) >= Success) {
    XSetWMName(fl_display, xid, &name);
    XFree(name.value);
  }
  if (Xutf8TextListToTextProperty(fl_display, icon_names, 1, XStdICCTextStyle, &icon_name) >= Success) {
    XSetWMIconName(fl_display, xid, &icon_name);
    XFree(icon_name.value);
  }
}

void apply_frame(Fl_Window* w, Frame frame) {
  // A window inside another one is not managed by the window manager, and before showing there is
  // no X window to carry the properties.
  if (fl_display == nullptr || !w->shown() || w->parent() != nullptr) return;
  const Window xid = fl_xid(w);
  const Hints h = hints_of(frame);
  // Xlib takes 32-bit property data as an array of C long, even where long has 64 bits, so the
  // element type must stay long. The first field marks functions and decorations as the ones that
  // count.
  const long motif[5] = {mwm_hints_functions | mwm_hints_decorations, h.functions, h.decorations, 0, 0};
  const Atom motif_atom = atom("_MOTIF_WM_HINTS");
  XChangeProperty(fl_display, xid, motif_atom, motif_atom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  const Atom type = atom(h.dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
  XChangeProperty(fl_display, xid, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  apply_window_name(w);
  // Sends the buffered requests now instead of at the next event wait.
  XFlush(fl_display);
}
