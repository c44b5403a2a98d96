// Fault injection: the Nth operation, or every operation on one file, fails with a given code.
#include "platform/fault.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/drives.h"
#include "platform/file_state.h"

namespace platform {

namespace {
int64_t process_op_count = 0;  // never reset: the crash point counts from the process start
}  // namespace

int64_t file_op_count() { return file_state().op_count; }

void inject_fault_at(int64_t n, int code, bool persistent) {
  FileState& f = file_state();
  f.fail_at = n;
  f.fail_code = code;
  f.fail_persistent = persistent;
}

void inject_fault_on(std::string_view dos_path, int code) {
  FileState& f = file_state();
  Resolved r = resolve_path(dos_path);
  f.fail_host = r.host;
  f.fail_host_code = code;
}

void reset_faults() {
  FileState& f = file_state();
  f.op_count = 0;
  f.fail_at = 0;
  f.fail_code = 0;
  f.fail_persistent = false;
  f.fail_host.clear();
  f.fail_host_code = 0;
}

// TELMOR_CRASH_AT_OP=N: the process kills itself (SIGKILL) at its Nth file operation, for
// crash-consistency tests of the real programs.
int64_t crash_at() {
  static const int64_t n = [] {
    const char* v = std::getenv("TELMOR_CRASH_AT_OP");
    return v != nullptr ? std::atoll(v) : 0;
  }();
  return n;
}

int fault_check(const std::string& host_path) {
  FileState& f = file_state();
  ++f.op_count;
  ++process_op_count;
  if (process_op_count == crash_at()) kill(getpid(), SIGKILL);
  if (!f.fail_host.empty() && host_path == f.fail_host) return f.fail_host_code;
  if (f.fail_at > 0 && (f.op_count == f.fail_at || (f.fail_persistent && f.op_count > f.fail_at)))
    return f.fail_code;
  return 0;
}

}  // namespace platform
