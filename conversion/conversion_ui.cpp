// The installed conversion window interface.
#include "conversion/conversion_ui.h"

#include "runtime/ui.h"

namespace {
// Shared by the setter and getter below; run_conversion reaches the installed window through it.
UiSlot<ConversionUi> slot("ConversionUi");
}

ConversionUi& conversion_ui() { return slot.get(); }

void set_conversion_ui(ConversionUi* instance) { slot.set(instance); }
