// The one run state of the program.
#include "runtime/run_state.h"

namespace {
RunState state;
}

RunState& rs() { return state; }

void reset_run_state() { state = RunState{}; }
