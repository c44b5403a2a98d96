// The one viewer state of the program.
#include "runtime/viewer_state.h"

namespace {
ViewerState state;
}

ViewerState& viewer_state() { return state; }

// Assigning a fresh state closes the row file the old one held open.
void reset_viewer_state() { state = ViewerState{}; }
