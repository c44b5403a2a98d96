// The two shared ends of the pending I/O result: the fatal check and the error report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// io_code := the pending code (cleared); a code other than 0 stops the program. A file name,
// when given, goes to the run log (Ui::note), never into the message.
void check_io(int32_t step, std::string_view file = {});
[[noreturn]] void fatal_io_error(int32_t step, int32_t code, std::string_view file = {});
// The one text of every fatal stop: E9603, a blank, the step in four places, ":", the code in
// three places, cut to 80 characters.
std::string fatal_message(int32_t step, int32_t code);
// Shows a numbered internal error, records it in master_rec and returns.
void report_error(int32_t number);
