// The installed user interface.
#include "runtime/ui.h"

#include <cstdio>
#include <cstdlib>

namespace {
Ui* current = nullptr;
}

Ui& ui() {
  if (current == nullptr) {
    std::fputs("telmor: no user interface installed\n", stderr);
    std::abort();
  }
  return *current;
}

void set_ui(Ui* instance) { current = instance; }
