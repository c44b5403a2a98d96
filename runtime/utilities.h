// Small routines used everywhere: numbers as text, blanks, waits that keep the windows alive,
// the wait cursor and the procedure that does nothing.
#pragma once

#include <cstdint>
#include <string>

// The value in decimal, blanks before it up to `width`; never cut to the width; at most 20 chars.
std::string num_to_str(int32_t value, uint8_t width = 0);
// `count` blanks, at most 162.
std::string blanks(uint8_t count);
// Processes window events until `ms` have passed on the tick counter: once at once, then
// sleeping until the next event or the end of the time. Only the once when nobody looks at the
// run (Ui::paces_for_a_person).
void wait_ms(int32_t ms);
void hourglass_on();
void hourglass_off();
void empty_procedure();
