// FltkProgramUi's echo of message boxes for tests.
#include "installer/windows/fltk_program_ui.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/text.h"

// Both kinds of message box end in message_box_utf8, which writes and flushes the echo before it
// calls the box that FltkUi provides.
void FltkProgramUi::message_box(const std::string& text) { message_box_utf8(to_utf8(text)); }

void FltkProgramUi::message_box_utf8(const std::string& utf8_text) {
  if (std::getenv("TELMOR_ECHO_MESSAGES") != nullptr) {
    std::fprintf(stderr, "message_box: %s\n", utf8_text.c_str());
    std::fflush(stderr);
  }
  FltkUi::message_box_utf8(utf8_text);
}
