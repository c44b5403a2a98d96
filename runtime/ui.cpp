// The installed user interface.
#include "runtime/ui.h"

#include <cstdio>
#include <cstdlib>

namespace {
UiSlot<Ui> slot("Ui");
}

void no_ui_installed(const char* interface_name) {
  std::fprintf(stderr, "telmor: no user interface installed (%s)\n", interface_name);
  std::abort();
}

Ui& ui() { return slot.get(); }

void set_ui(Ui* instance) { slot.set(instance); }
