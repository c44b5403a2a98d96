// write_medium_sums: each file read once through the setup's own hashing.
#include "tools/medium_sums.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "installer/checksums.h"
#include "platform/kept_files.h"
#include "tools/host_files.h"

namespace fs = std::filesystem;

// Hashes the files of a folder in sorted order, collects one line for each in memory and writes
// the list only when all of them could be read. The old list and its signature are left out of the
// hashing, since the one is about to be replaced and the other removed.
std::string write_medium_sums(const fs::path& folder) {
  std::vector<std::string> names;
  if (const int code = platform::host_folder_files(folder.string(), names); code != 0)
    return "cannot list " + folder.string() + " (code " + std::to_string(code) + ")";
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) {
    if (name == checksum_list_name || name == signature_name) continue;
    Sha256Stream hash;
    const int code = platform::read_through((folder / name).string(),
                                            [&hash](const uint8_t* d, std::size_t n) { hash.add(d, n); });
    if (code != 0) return "cannot read " + (folder / name).string() + " (code " + std::to_string(code) + ")";
    list += checksum_line(hash.finish(), name);
  }
  if (std::string why = write_host_file(folder / std::string(checksum_list_name), list); !why.empty()) return why;
  std::error_code ec;
  // Comes after the new list is in place: if writing it failed, the old list and its signature
  // still stand together.
  fs::remove(folder / std::string(signature_name), ec);
  return {};
}

std::string refresh_medium_sums(const fs::path& folder) {
  std::error_code ec;
  // symlink_status does not follow links, so a list that is a dangling link counts as present too.
  if (!fs::exists(fs::symlink_status(folder / std::string(checksum_list_name), ec))) return {};
  return write_medium_sums(folder);
}
