// The two shared ends of the pending I/O result: the fatal check and the error report.
#pragma once

#include <cstdint>

// io_code := the pending code (cleared); a code other than 0 stops the program.
void check_io(int32_t step);
[[noreturn]] void fatal_io_error(int32_t step, int32_t code);
// Shows a numbered internal error, records it in master_rec and returns.
void report_error(int32_t number);
