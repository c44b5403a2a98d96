// Whether the paths a run is about to look at answer at all: looked at in a child process under
// one bound, so that a drive that never answers cannot hold the program.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Looks at the DOS paths as a run is about to, in one child under bound_ms: each folder's entry,
// free space and names, each file's entry and first byte. Failures count as answers (the run
// reports them itself); false only when the child did not answer in time.
bool paths_answer(const std::vector<std::string>& dos_paths, int bound_ms);

}  // namespace platform
