// The one pending I/O result code of the run. File operations never raise: a failing one leaves
// its code here. A later success keeps it, a later failure replaces it, reading it clears it.
#pragma once

namespace platform {

// Result codes, as the old system numbers them.
constexpr int file_not_found = 2;
constexpr int path_not_found = 3;
constexpr int access_denied = 5;
constexpr int write_protected = 19;
constexpr int not_ready = 21;
constexpr int sharing_violation = 32;
constexpr int disk_full = 112;
constexpr int read_past_end = 100;
constexpr int not_assigned = 102;
constexpr int not_open = 103;

// Records a failure (code != 0 replaces the pending code; 0 is ignored).
void fail_io(int code);
// Returns the pending code and clears it.
int take_io_result();
// Discards the pending code.
inline void clear_io_result() { take_io_result(); }
// The pending code without clearing it (tests and assertions only).
int peek_io_result();

// Maps an errno value to the result code the program reports.
int code_from_errno(int err);

}  // namespace platform
