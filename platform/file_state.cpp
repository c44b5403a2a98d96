// The one file state of the program.
#include "platform/file_state.h"

#include <unistd.h>

namespace platform {

namespace {
FileState state;
}

FileState& file_state() { return state; }

void reset_file_state() {
  for (const HeldLock& h : state.held_locks) ::close(h.fd);
  for (const KeptFile& k : state.kept_files) ::close(k.fd);
  state = FileState{};
}

}  // namespace platform
