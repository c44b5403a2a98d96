// Named locks, tick counter, tones and process control.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// State of the process services: the tick counter's origin, recorded tones, termination handlers
// and the exit hook. One instance, reached through system_state().
struct SystemState {
  uint32_t tick_offset = 0;
  bool ticks_held = false;
  uint32_t held_ticks = 0;
  std::vector<std::pair<int, int>>* tone_sink = nullptr;  // tests: tones recorded, not sounded
  std::vector<void (*)()> handlers;                       // termination handlers
  std::function<void(int, bool)> exit_hook;
};

SystemState& system_state();
// Back to the state of process start, but the exit hook stays: it belongs to whoever runs the
// program (the test runner turns an exit into an exception with it).
void reset_system_state();

// Creates (takes) a per-user named lock held for the life of the process, in the user's lock
// folder. held_elsewhere: the name already existed, that is another process holds it;
// unavailable: the folder cannot hold the lock (see named_lock_folder).
enum class NamedLock { taken, held_elsewhere, unavailable };
NamedLock create_named_lock(const std::string& name);
// The one lock folder of this user, the same for every run whatever its environment:
// ~/.local/state/telmor/locks in the home that the password database names (never $HOME), or
// /run/user/UID/telmor-locks for a user without a home of its own; $TELMOR_LOCK_DIR, when set,
// comes before both (tests keep their runs apart with it). Empty when there is none. It is made
// 0700 when missing and refused when it is a link, another user's, or writable by others.
std::string named_lock_folder();

// Milliseconds since an arbitrary origin, 32 bits, wrapping.
uint32_t tick_count();
// Tests: moves the origin so that the counter reads `value` now.
void set_tick_count(uint32_t value);
// Tests: stops the counter where it stands (it then moves only by set_tick_count), or lets it run on.
void hold_tick_count(bool held);
// Sleeps `ms` milliseconds; returns at once for 0 or less.
void sleep_ms(int32_t ms);

// Sounds a tone and returns when it has ended (a silent wait when no sound device opens).
void play_tone(int frequency_hz, int duration_ms);
// Tests: record tones instead of sounding them (nullptr to stop recording).
void record_tones(std::vector<std::pair<int, int>>* sink);

// A reader that closes stdout or stderr (a pipe into "head") must not end the process half-way:
// SIGPIPE is ignored, and the writes fail with EPIPE instead, which the prints pass over.
void ignore_broken_pipes();

// Registers a handler that runs at a normal exit and at stop_program, not at end_immediately.
void register_termination_handler(void (*handler)());
// Tests: forgets the registered handlers.
void clear_termination_handlers();
// Ends the process at once; termination handlers do not run.
[[noreturn]] void end_immediately(int status);
// Stops the process; termination handlers run.
[[noreturn]] void stop_program(int status);
// Tests: called instead of ending the process (it must not return, e.g. it throws).
void set_exit_hook(std::function<void(int status, bool handlers_run)> hook);

}  // namespace platform
