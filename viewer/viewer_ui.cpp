// The installed table viewer interface.
#include "viewer/viewer_ui.h"

#include "runtime/ui.h"

namespace {
UiSlot<ViewerUi> slot("ViewerUi");
}

ViewerUi& viewer_ui() { return slot.get(); }

void set_viewer_ui(ViewerUi* instance) { slot.set(instance); }
