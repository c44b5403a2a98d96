// The two shared ends of the pending I/O result: the fatal check and the error report.
#pragma once

#include <cstdint>
#include <string_view>

// io_code := the pending code (cleared); a code other than 0 stops the program. A file name,
// when given, follows step and code in the message, so that the user learns which file failed.
void check_io(int32_t step, std::string_view file = {});
[[noreturn]] void fatal_io_error(int32_t step, int32_t code, std::string_view file = {});
// Shows a numbered internal error, records it in master_rec and returns.
void report_error(int32_t number);
