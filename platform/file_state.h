// State of the file services: the run-wide opening mode, the pending result code, the folder locks
// held, the files kept open (kept_files.h), and the test seams (free space overrides, folder flush
// answer, injected faults). One instance, reached through file_state().
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

// The opening mode of reset(): run-wide, as the engines switch it for a whole restore.
enum class FileMode { read_only, read_write };

struct HeldLock {
  dev_t dev;
  ino_t ino;
  int fd;  // open for as long as the lock is held
};

// A file read through once and kept open, so that its later openings get the very bytes read.
struct KeptFile {
  std::string host;
  int fd;
  struct timespec mtime, ctime;
  off_t size;
};

// A DOS path that names one host file for the rest of the run (drives.h, pin_path).
struct PinnedPath {
  std::string dos;   // normalised and upper-case
  std::string host;  // empty: nothing
};

struct FileState {
  FileMode mode = FileMode::read_write;
  int pending = 0;  // the pending I/O result code
  std::vector<HeldLock> held_locks;
  std::vector<KeptFile> kept_files;
  std::vector<PinnedPath> pinned_paths;
  // Tests
  std::map<char, int64_t> free_overrides;  // free bytes per drive letter
  int folder_flush_answer = -1;            // errno a folder flush answers, -1 the real one
  int64_t op_count = 0;                    // file operations since the last reset
  int64_t fail_at = 0;                     // the operation that fails, 0 none
  bool fail_persistent = false;            // every operation after it fails too
  int fail_code = 0;
  std::string fail_host;                   // every operation on this host path fails
  int fail_host_code = 0;
};

FileState& file_state();
// Releases the folder locks and goes back to the state of process start.
void reset_file_state();

}  // namespace platform
