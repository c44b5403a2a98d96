// The installed setup window interface.
#include "installer/setup_ui.h"

#include "runtime/ui.h"

namespace {
UiSlot<SetupUi> slot("SetupUi");
}

SetupUi& setup_ui() { return slot.get(); }

void set_setup_ui(SetupUi* instance) { slot.set(instance); }
