// telmor-test-close-request WINDOW wm|ewmh: asks a window to close the way a window manager does
// (WM_DELETE_WINDOW sent to the window), or asks the window manager to close it
// (_NET_CLOSE_WINDOW sent to the root window). For the end-to-end tests.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "wm") != 0 && std::strcmp(argv[2], "ewmh") != 0)) {
    std::fprintf(stderr, "usage: %s WINDOW wm|ewmh\n", argv[0]);
    return 1;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "%s: no display\n", argv[0]);
    return 1;
  }
  const Window target = std::strtoul(argv[1], nullptr, 0);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.format = 32;
  if (std::strcmp(argv[2], "wm") == 0) {
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, target, False, NoEventMask, &e);
  } else {
    e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // a pager or a person's tool
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
