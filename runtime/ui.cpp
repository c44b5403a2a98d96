// The installed user interface.
#include "runtime/ui.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/text.h"

namespace {
// Starts empty: a call of ui() before set_ui ends in no_ui_installed.
UiSlot<Ui> slot("Ui");
}

void no_ui_installed(const char* interface_name) {
  std::fprintf(stderr, "telmor: no user interface installed (%s)\n", interface_name);
  std::abort();
}

void Ui::message_box_utf8(const std::string& utf8_text) { message_box(cp1252(utf8_text)); }

Ui& ui() { return slot.get(); }

// Only the pointer is kept, so the instance must outlive its use.
void set_ui(Ui* instance) { slot.set(instance); }
