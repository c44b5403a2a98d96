// Fault injection for tests: make the Nth file operation, or every operation on one file, fail.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Every file operation (open, create, read, write, seek, size, truncate, flush, close, erase,
// mkdir, search) counts one. Returns the count since the last reset_faults().
int64_t file_op_count();
// Fails operation number n (from 1) with `code`; persistent: every operation from n on fails.
void inject_fault_at(int64_t n, int code, bool persistent = false);
// Fails every operation on the file that the DOS path names.
void inject_fault_on(std::string_view dos_path, int code);
void reset_faults();

// Called by the platform at each operation: 0, or the code to fail with. With the environment
// variable TELMOR_CRASH_AT_OP=N the process kills itself at its Nth operation.
int fault_check(const std::string& host_path);

}  // namespace platform
