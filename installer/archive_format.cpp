// Encoding and decoding of the installation archive.
#include "installer/archive_format.h"

#include <algorithm>

#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/text.h"

namespace {

// Converts between the bytes of the installation archive and its structures, and checks an archive
// without extracting it. The directory record is a count byte followed by 63-byte slots, so
// slot_offset puts slot 0 at byte 1 and slot 29 at 1828, ending at 1891. Decoding rejects nothing;
// check_archive decodes the record first and then judges it. The stream carries no names, only
// length-prefixed chunks, so chunks belong to entries purely by order, and one running position
// has to follow the directory slot by slot.
std::size_t slot_offset(std::size_t k) { return 1 + archive_slot_size * k; }

// Both separators split, and empty and "." parts vanish: "\WTELMORD\.\a.txt" gives WTELMORD and
// a.txt. A ".." is kept as a part so that the caller can refuse it.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!cur.empty() && cur != ".") parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && cur != ".") parts.push_back(cur);
  return parts;
}

}  // namespace

ArchiveDirectory decode_archive_directory(const ArchiveDirectoryRecord& record) {
  ArchiveDirectory dir;
  dir.count = record[0];
  // Reads all 30 slots whatever the count says, so a count above 30 cannot index past `entries`
  // here. Callers that loop up to `count` must check it first.
  for (std::size_t k = 0; k < archive_max_entries; ++k) {
    const uint8_t* slot = record.data() + slot_offset(k);
    ArchiveEntry& e = dir.entries[k];
    e.stored_name_length = slot[0];
    e.name = get_text(slot, archive_name_width);
    e.chunk_count = get_u16le(slot + 1 + archive_name_width);
  }
  return dir;
}

ArchiveDirectoryRecord encode_directory(const std::vector<ArchiveEntry>& entries) {
  ArchiveDirectoryRecord record{};
  // Entries past the 30th are dropped without a signal, and the count byte is the number of slots
  // really written.
  const std::size_t n = std::min(entries.size(), archive_max_entries);
  record[0] = static_cast<uint8_t>(n);
  for (std::size_t k = 0; k < n; ++k) {
    uint8_t* slot = record.data() + slot_offset(k);
    put_text(slot, archive_name_width, entries[k].name);
    put_u16le(slot + 1 + archive_name_width, entries[k].chunk_count);
  }
  return record;
}

// Rounds up: 0 bytes give 0 chunks, 16,384 give 1 and 16,385 give 2.
uint64_t chunks_for_size(uint64_t size) { return (size + archive_chunk_max - 1) / archive_chunk_max; }

std::string encode_chunks(std::string_view content) {
  std::string out;
  // The exact final size: 20,000 bytes take two chunks and so 20,004 bytes of output.
  out.reserve(content.size() + archive_chunk_header * chunks_for_size(content.size()));
  for (std::size_t pos = 0; pos < content.size(); pos += archive_chunk_max) {
    // For 20,000 bytes the lengths are 16,384 and 3,616. The maximum fits 16 bits, so the cast
    // below loses nothing.
    const std::size_t len = std::min(archive_chunk_max, content.size() - pos);
    uint8_t header[archive_chunk_header];
    put_u16le(header, static_cast<uint16_t>(len));
    out.append(reinterpret_cast<const char*>(header), sizeof header);
    out.append(content.substr(pos, len));
  }
  return out;
}

bool lands_in_install_folder(std::string_view name, std::string_view current_folder) {
  // Refuses a colon anywhere in the name, not just after a drive letter.
  if (name.find(':') != std::string_view::npos) return false;
  std::vector<std::string> parts = components(name);
  for (const auto& p : parts)
    if (p == "..") return false;
  // Asked of the raw name, because components() has already dropped a leading separator.
  const bool from_root = !name.empty() && (name[0] == '\\' || name[0] == '/');
  if (!from_root) {
    // A relative name continues the current folder (after its "X:").
    std::string_view folder = current_folder;
    // With the folder "D:\WTELMORD", "a.txt" becomes WTELMORD, a.txt and passes. With "D:\" it
    // stays a single part and fails below.
    if (folder.size() >= 2 && folder[1] == ':') folder.remove_prefix(2);
    std::vector<std::string> base = components(folder);
    for (const auto& p : base)
      if (p == "..") return false;
    base.insert(base.end(), parts.begin(), parts.end());
    parts.swap(base);
  }
  // Two parts are the minimum, so the folder's own name is refused. substr(1) removes the leading
  // backslash of install_dir.
  return parts.size() >= 2 && upper_ascii(parts[0]) == install_dir.substr(1);
}

ArchiveReport check_archive(std::string_view directory, std::string_view stream) {
  return check_archive(directory, stream.size(), [stream](uint64_t pos, uint8_t* out) {
    // The first test keeps the unsigned subtraction in the second from wrapping around.
    if (pos > stream.size() || stream.size() - pos < archive_chunk_header) return false;
    std::copy_n(reinterpret_cast<const uint8_t*>(stream.data() + pos), archive_chunk_header, out);
    return true;
  });
}

ArchiveReport check_archive(std::string_view directory, uint64_t stream_size,
                            const std::function<bool(uint64_t, uint8_t*)>& read_header) {
  ArchiveReport report;
  if (directory.size() < archive_directory_size) {
    report.problems.push_back("directory file holds " + std::to_string(directory.size()) +
                              " bytes, fewer than one record of " +
                              std::to_string(archive_directory_size));
    return report;
  }
  ArchiveDirectoryRecord record;
  // Bytes beyond the first record are ignored.
  std::copy_n(reinterpret_cast<const uint8_t*>(directory.data()), record.size(), record.begin());
  const ArchiveDirectory dir = decode_archive_directory(record);
  if (dir.count == 0) report.problems.push_back("the archive lists no entries");
  if (dir.count > archive_max_entries) {
    report.problems.push_back("entry count " + std::to_string(dir.count) + " is above " +
                              std::to_string(archive_max_entries));
    // Stops here because the loop below would index past the 30 entries.
    return report;
  }

  if (dir.count > 0 && upper_ascii(dir.entries[0].name) != upper_ascii(catalogue_path))
    report.problems.push_back("entry 1 is not \\WTELMORD\\TDB\\text.txt, which the setup loads first");

  uint64_t pos = 0;
  for (std::size_t k = 0; k < dir.count; ++k) {
    const ArchiveEntry& e = dir.entries[k];
    const std::string slot = "entry " + std::to_string(k + 1);
    if (e.name.empty()) {
      // An empty slot does not move `pos`, just as extract_archive reads no chunks for it.
      if (e.chunk_count != 0)
        report.problems.push_back(slot + ": empty slot with " + std::to_string(e.chunk_count) +
                                  " chunks (the setup skips them)");
      continue;
    }
    if (e.stored_name_length > archive_name_width)
      report.problems.push_back(slot + ": name length " + std::to_string(e.stored_name_length) +
                                " is above " + std::to_string(archive_name_width));
    // Resolved against the root, so a relative name must itself begin with WTELMORD. The walk goes
    // on after a bad name, as the stream position is still known.
    if (!lands_in_install_folder(e.name, "C:\\"))
      report.problems.push_back(slot + ": " + to_utf8(e.name) + " lies outside \\WTELMORD");
    ArchiveFileReport file{static_cast<int>(k + 1), e.name, e.chunk_count, 0};
    for (uint16_t c = 0; c < e.chunk_count; ++c) {
      uint8_t header[archive_chunk_header];
      // `pos` stays at or below stream_size, so the subtraction cannot wrap. On failure the start
      // of later chunks is unknown, hence the return; the file is still listed with the bytes
      // counted so far.
      if (stream_size - pos < archive_chunk_header || !read_header(pos, header)) {
        report.problems.push_back(slot + ": data stream ends before chunk " +
                                  std::to_string(c + 1) + " of " + std::to_string(e.chunk_count));
        report.files.push_back(file);
        return report;
      }
      const uint16_t len = get_u16le(header);
      pos += archive_chunk_header;
      if (len > archive_chunk_max) {
        report.problems.push_back(slot + ": chunk " + std::to_string(c + 1) + " is " +
                                  std::to_string(len) + " bytes long, above " +
                                  std::to_string(archive_chunk_max));
        report.files.push_back(file);
        return report;
      }
      if (stream_size - pos < len) {
        report.problems.push_back(slot + ": data stream ends inside chunk " +
                                  std::to_string(c + 1) + " of " + std::to_string(e.chunk_count));
        report.files.push_back(file);
        return report;
      }
      pos += len;
      file.size += len;
    }
    report.files.push_back(file);
  }
  // Reached only after a complete walk; an early return leaves trailing_bytes at 0.
  report.trailing_bytes = stream_size - pos;
  return report;
}
