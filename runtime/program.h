// Bringing the shared runtime into service and the one orderly way out.
#pragma once

#include <string>

#include "runtime/run_state.h"

void program_start(Procedure cleanup);
[[noreturn]] void program_end(const std::string& caption);
void remove_temp_files();
// Deletes the table viewer's list files \WTELMORD\bbb1 .. bbb100 of the current drive; errors
// are ignored. A list file still open stays readable until it is closed.
void remove_list_files();

// The desktop work area is wider than 800 pixels: measured once, when the closing screen is
// first created, and kept for the rest of the run.
bool wide_desktop();
