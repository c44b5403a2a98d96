// The one pending I/O result code of the run. File operations never raise: a failing one leaves
// its code here. A later success keeps it, a later failure replaces it, reading it clears it.
#pragma once

namespace platform {

// Result codes, as the old system numbers them.
enum : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kWriteProtected = 19,
  kNotReady = 21,
  kSharingViolation = 32,
  kDiskFull = 112,
  kReadPastEnd = 100,
  kNotAssigned = 102,
  kNotOpen = 103,
};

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
