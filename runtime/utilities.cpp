// Small utilities.
#include "runtime/utilities.h"

#include "platform/system.h"
#include "runtime/ui.h"

// 7 in width 3 gives "  7"; a longer number is not shortened to the width, but no result exceeds
// 20 characters.
std::string num_to_str(int32_t value, uint8_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits.substr(0, 20);
}

std::string blanks(uint8_t count) { return std::string(count > 162 ? 162 : count, ' '); }

void wait_ms(int32_t ms) {
  const uint32_t start = platform::tick_count();
  ui().pump();
  // Pending events are processed once even when the pause itself is skipped.
  if (!ui().paces_for_a_person()) return;
  for (;;) {
    // Unsigned subtraction is the elapsed time modulo 2^32, right across the wrap.
    const uint32_t elapsed = platform::tick_count() - start;
    if (ms <= 0 || elapsed >= static_cast<uint32_t>(ms)) return;
    // Waits only for the rest, 700 ms when 300 of 1000 have passed; an early return just goes
    // round the loop again.
    ui().wait_events(static_cast<int32_t>(static_cast<uint32_t>(ms) - elapsed));
  }
}

void hourglass_on() { ui().set_wait_cursor(true); }
void hourglass_off() { ui().set_wait_cursor(false); }
void empty_procedure() {}
