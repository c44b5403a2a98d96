// The pending I/O result code.
#include "platform/io_result.h"

#include <cerrno>

#include "platform/file_state.h"

namespace platform {

void fail_io(int code) {
  if (code != 0) file_state().pending = code;
}

int take_io_result() {
  FileState& f = file_state();
  int code = f.pending;
  f.pending = 0;
  return code;
}

int peek_io_result() { return file_state().pending; }

int code_from_errno(int err) {
  switch (err) {
    case 0: return 0;
    // ENOENT does not tell a missing file from a missing parent folder, so make_dir and
    // open_folder turn this 2 into 3 themselves.
    case ENOENT: return file_not_found;
    case ENOTDIR: return path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST: return access_denied;
    case EROFS: return write_protected;
    case ENOSPC:
    case EDQUOT: return disk_full;
    // EAGAIN has the same value on Linux; a separate case for it would not compile.
    case EWOULDBLOCK: return sharing_violation;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EIO: return not_ready;
    // An unlisted error such as EMFILE still gives 5, so no failure passes as 0.
    default: return access_denied;
  }
}

}  // namespace platform
