// Bringing the shared runtime into service and the one orderly way out.
#pragma once

#include <string>

#include "runtime/run_state.h"

void program_start(Procedure cleanup);
[[noreturn]] void program_end(const std::string& caption);
void remove_temp_files();
