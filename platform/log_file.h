// An append-only text file for the setup's run log, the local time its lines begin with, and
// whole writes to a descriptor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Opens (creating it when missing) a regular file for appending, never through a link at its last
// component and never blocking on a FIFO. Returns a descriptor, or -1 with `error` set. The
// descriptor holds the file under a shared lock, which keeps prepare_default_log off it.
int open_log_file(const std::string& host_path, std::string& error);
// Appends the bytes in one write, so that lines of two writers never interleave; a write that
// fails part-way leaves what arrived (nothing is ever cut away: another run may share the log),
// and a torn line left before is ended first. False on failure.
bool append_to_log(int fd, const std::string& bytes);
void close_log_file(int fd);
// Writes `bytes` to a descriptor, going on after interrupted and partial writes. The number of
// bytes written: fewer only when a write failed (errno tells why, unless it wrote nothing).
std::size_t write_all(int fd, std::string_view bytes);

// The local time now as "yyyy-mm-dd hh:mm:ss".
std::string local_time_now();

}  // namespace platform
