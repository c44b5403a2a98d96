// The failure hook of the fuzz targets and `fail`, which reports a broken rule to it.
#include "tests/fuzz/failure.h"

#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/targets.h"

namespace {

[[noreturn]] void abort_on_failure(const std::string& what) {
  std::fprintf(stderr, "fuzz rule broken: %s\n", what.c_str());
  std::abort();
}

FuzzFailureHook failure_hook = nullptr;

}  // namespace

[[noreturn]] void fuzz::fail(const std::string& what) {
  if (failure_hook != nullptr) failure_hook(what);
  abort_on_failure(what);
}

void set_fuzz_failure_hook(FuzzFailureHook hook) { failure_hook = hook; }
