// Whole host files for the medium maker (the setup itself reaches files only through platform/).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Reads a whole regular file; a folder, device or pipe is refused unread. Returns an empty
// string, or why the file cannot be read. At most `limit` bytes are read: a longer file is refused
// before anything is read, or, when `more` is given, its first `limit` bytes are kept and *more
// says that bytes followed.
std::string read_host_file(const std::filesystem::path& path, std::string& out,
                           std::size_t limit = SIZE_MAX, bool* more = nullptr);
// Opens a regular file for reading (anything else refused, a pipe without waiting); `fd` (the
// caller closes it) and its size, or why not.
std::string open_host_file(const std::filesystem::path& path, int& fd, uint64_t& size);
// Empty when `path` names a regular file (links followed), else why it is not one.
std::string regular_file_problem(const std::filesystem::path& path);
// Written into a new file beside the target (created exclusively, never through a link) and
// renamed over it, so that a failed run never leaves half a file. Empty string, or why not.
std::string write_host_file(const std::filesystem::path& path, const std::string& bytes);

// The same in steps, for contents too large to hold in memory: begin_host_file opens the
// temporary file (out.fd), the caller writes it, finish_host_file flushes it and renames it over
// `path`; drop_host_file removes it. finish and drop close the file whatever happens.
struct HostFileOut {
  std::filesystem::path path;
  std::filesystem::path tmp;
  int fd = -1;
};
std::string begin_host_file(const std::filesystem::path& path, HostFileOut& out);
std::string finish_host_file(HostFileOut& out);
void drop_host_file(HostFileOut& out);
