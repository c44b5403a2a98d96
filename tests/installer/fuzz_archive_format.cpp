// libFuzzer target: any bytes as an installation archive (the first 1,891 bytes the directory,
// the rest the data stream). The check never crashes, never counts more content than the stream
// holds, and the name rule never admits a drive letter or a ".." component.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "installer/archive_format.h"

namespace {

bool has_dot_dot(std::string_view name) {
  std::string part;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      if (part == "..") return true;
      part.clear();
    } else {
      part += name[i];
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view directory = bytes.substr(0, archive_directory_size);
  const std::string_view stream =
      size > archive_directory_size ? bytes.substr(archive_directory_size) : std::string_view();

  const ArchiveReport report = check_archive(directory, stream);
  uint64_t content = 0;
  for (const auto& f : report.files) {
    if (f.name.size() > archive_name_width) std::abort();
    content += f.size + archive_chunk_header * static_cast<uint64_t>(f.chunk_count);
  }
  if (report.problems.empty() && content + report.trailing_bytes != stream.size()) std::abort();

  if (directory.size() == archive_directory_size) {
    ArchiveDirectoryRecord record;
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(directory[i]);
    for (const auto& e : decode_archive_directory(record).entries) {
      for (const char* folder : {"C:\\", "C:\\WTELMORD", "C:\\OTHER"}) {
        if (!lands_in_install_folder(e.name, folder)) continue;
        if (e.name.find(':') != std::string::npos || has_dot_dot(e.name)) std::abort();
      }
    }
  }
  return 0;
}
