// Typed record files: fixed-size records addressed by number. A byte stream is a record file of
// record size 1. Failures leave a pending result code (io_result.h) and never raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_state.h"

namespace platform {

void set_file_mode(FileMode mode);
FileMode file_mode();

// Owns its descriptor: one still open when the file goes out of scope or is assigned over is
// closed quietly, without touching the pending result code. Move-only.
struct RecordFile {
  std::string name;            // DOS name as assigned
  std::string host;            // host path, resolved at opening
  uint32_t record_size = 0;
  int fd = -1;
  bool assigned = false;
  bool is_open() const { return fd >= 0; }

  RecordFile() = default;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();
};

void assign(RecordFile& f, std::string_view dos_name, uint32_t record_size);
// Opens an existing file in the run-wide file mode and positions at record 0. Anything but a
// regular file (FIFO, device, folder) is refused with code 5 without blocking; in read-write mode
// a symbolic link is opened for reading only, so writes through it fail with code 5.
void reset(RecordFile& f);
// Opens an existing file for reading only, whatever the file mode, and never through a symbolic
// link at its last component: a link (to anything, even a regular file) and anything but a
// regular file are refused with code 5. What a privileged run copies elsewhere (a backup) must
// be the file in the folder, not what a link there names. A file kept under its name
// (kept_files.h) is opened as it was kept.
void reset_no_link(RecordFile& f);
// Creates the file, or empties an existing one; code 32 when another open file description holds
// a lock on it. A symbolic link in its place is not followed (code 5).
void rewrite(RecordFile& f);
// As rewrite, but a symbolic link in the file's place is removed first and a regular file made
// where it was (what unpacking and restoring do).
void rewrite_replacing_link(RecordFile& f);
// As rewrite_replacing_link, for the file `relative` ("TDB/text.txt") below the host folder
// `root` instead of the assigned name: the folders on the way are opened without following a
// link (a link there: code 5), as a run that rewrites program files must.
void rewrite_below(RecordFile& f, const std::string& root, const std::string& relative);
void seek(RecordFile& f, int64_t record);
// Reads one record. A short read leaves 100 pending; *got receives the bytes that arrived.
bool read_record(RecordFile& f, void* buf, std::size_t* got = nullptr);
// Reads up to `count` records; returns how many whole records arrived. No code for a short read.
std::size_t read_records(RecordFile& f, void* buf, std::size_t count);
bool write_record(RecordFile& f, const void* buf);
// Writes `count` records; returns how many were written whole.
std::size_t write_records(RecordFile& f, const void* buf, std::size_t count);
// Size in whole records (-1 with a pending code on failure).
int64_t file_size(RecordFile& f);
// Current position in records.
int64_t file_pos(RecordFile& f);
bool at_eof(RecordFile& f);
// Cuts the file at the current position.
void truncate(RecordFile& f);
// Forces the file's contents to stable storage.
void flush(RecordFile& f);
void close(RecordFile& f);
// Deletes the assigned file (closed).
void erase(RecordFile& f);
// Whether another open file description holds a lock on the open descriptor `fd` (a reader or
// writer elsewhere).
bool locked_elsewhere(int fd);
// Whether the open file `f` and the file that `dos_path` names are one file (device and inode).
bool same_file(const RecordFile& f, std::string_view dos_path);

}  // namespace platform
