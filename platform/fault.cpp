// Fault injection: the Nth operation, or every operation on one file, fails with a given code.
#include "platform/fault.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/drives.h"

namespace platform {

namespace {
int64_t op_count = 0;
int64_t process_op_count = 0;  // never reset: the crash point counts from the start
int64_t fail_at = 0;
bool fail_persistent = false;
int fail_code = 0;
std::string fail_host;
int fail_host_code = 0;
}  // namespace

int64_t file_op_count() { return op_count; }

void inject_fault_at(int64_t n, int code, bool persistent) {
  fail_at = n;
  fail_code = code;
  fail_persistent = persistent;
}

void inject_fault_on(std::string_view dos_path, int code) {
  Resolved r = resolve_path(dos_path);
  fail_host = r.host;
  fail_host_code = code;
}

void reset_faults() {
  op_count = 0;
  fail_at = 0;
  fail_code = 0;
  fail_persistent = false;
  fail_host.clear();
  fail_host_code = 0;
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
  ++op_count;
  ++process_op_count;
  if (process_op_count == crash_at()) kill(getpid(), SIGKILL);
  if (!fail_host.empty() && host_path == fail_host) return fail_host_code;
  if (fail_at > 0 && (op_count == fail_at || (fail_persistent && op_count > fail_at))) return fail_code;
  return 0;
}

}  // namespace platform
