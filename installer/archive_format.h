// Layout of the two-file installation archive: the directory record of d_tmrD.000 and the
// length-prefixed chunks of d_tmrD.dat. Pure encode/decode; extract_archive and the medium maker
// both build on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view archive_directory_name = "d_tmrD.000";
constexpr std::string_view archive_stream_name = "d_tmrD.dat";

constexpr std::size_t archive_max_entries = 30;
constexpr std::size_t archive_name_width = 60;                       // text[60]
constexpr std::size_t archive_slot_size = 1 + archive_name_width + 2;  // name + chunk count
constexpr std::size_t archive_directory_size = 1 + archive_max_entries * archive_slot_size;
constexpr std::size_t archive_chunk_max = 16384;
constexpr std::size_t archive_chunk_header = 2;

static_assert(archive_directory_size == 1891);

using ArchiveDirectoryRecord = std::array<uint8_t, archive_directory_size>;

struct ArchiveEntry {
  std::string name;           // Windows-1252, at most 60 characters; empty = empty slot
  uint16_t chunk_count = 0;
  uint8_t stored_name_length = 0;  // the raw length byte (above 60 in a damaged record)
};

struct ArchiveDirectory {
  uint8_t count = 0;          // as stored: may exceed 30 in a damaged record
  std::array<ArchiveEntry, archive_max_entries> entries;
};

// Reads the count and all 30 slots; names longer than 60 are cut at 60.
ArchiveDirectory decode_archive_directory(const ArchiveDirectoryRecord& record);
// Writes up to 30 entries into a zeroed record; count = entries.size() (callers keep it <= 30).
ArchiveDirectoryRecord encode_directory(const std::vector<ArchiveEntry>& entries);

// Number of chunks a file of `size` bytes takes (0 for an empty file).
uint64_t chunks_for_size(uint64_t size);
// The chunk stream of one file's content: full chunks of 16,384 bytes and a shorter last one.
std::string encode_chunks(std::string_view content);

// Whether an entry name, resolved against the current folder (a DOS path such as "D:\" or
// "D:\WTELMORD"), names a file inside \WTELMORD: no drive letter, no ".." component and a first
// folder WTELMORD with a file name below it. The archive is outside input; nothing else is written.
bool lands_in_install_folder(std::string_view name, std::string_view current_folder);

// What a full check of an archive found; used by the medium maker's listing.
struct ArchiveFileReport {
  int number = 0;             // slot number from 1
  std::string name;
  uint16_t chunk_count = 0;
  uint64_t size = 0;          // content bytes found in the stream
};

struct ArchiveReport {
  std::vector<ArchiveFileReport> files;
  std::vector<std::string> problems;  // empty when the archive is sound
  uint64_t trailing_bytes = 0;        // stream bytes after the last chunk (ignored by the setup)
};

// Walks a whole archive held in memory. `directory` may be shorter than one record.
ArchiveReport check_archive(std::string_view directory, std::string_view stream);
// The same walk over a stream of `stream_size` bytes kept elsewhere (a file), of which only the
// chunk headers are read: read_header(pos, out) puts the 2 bytes at `pos` into `out`, false
// when they cannot be read. Memory stays the same whatever the stream's size.
ArchiveReport check_archive(std::string_view directory, uint64_t stream_size,
                            const std::function<bool(uint64_t pos, uint8_t* out)>& read_header);
