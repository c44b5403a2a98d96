// A broken rule of a fuzz target: `fail` hands its description to the failure hook of
// targets.h (default: message and abort).
#pragma once

#include <string>

namespace fuzz {

// Never returns: the hook aborts, or throws for a test.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz
