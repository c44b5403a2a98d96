#include "tools/kept_sets.h"

#include <map>
#include <string>
#include <system_error>

#include "backup/backup_engine.h"
#include "platform/cp1252.h"

namespace fs = std::filesystem;

void put_back_kept_sets_in(const fs::path& folder) {
  struct Kept {
    fs::path dir, data;  // the kept files, empty when not there
  };
  std::map<std::string, Kept> sets;
  // Every other name, upper case -> as on the disk: a set's file is found in any letter case.
  std::map<std::string, std::string> others;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const std::string upper = upper_ascii(name);
    const std::string set_name = kept_set_name(name);
    if (set_name.empty())
      others[upper] = name;
    else
      (upper.ends_with(".W01") ? sets[set_name].dir : sets[set_name].data) = e.path();
  }
  // The set's own file of extension `ext`, under the name it has there or the upper-case one.
  const auto own = [&](const std::string& set_name, const char* ext) {
    const auto it = others.find(set_name + ext);
    return folder / (it != others.end() ? it->second : set_name + ext);
  };
  for (const auto& [set_name, k] : sets) {
    if (others.count(set_name + ".001") != 0) {
      fs::remove(k.dir, ec);
      fs::remove(k.data, ec);
      continue;
    }
    // The directory first, the data file last: until it is back, the kept files stay the set.
    if (!k.dir.empty()) fs::rename(k.dir, own(set_name, ".W01"), ec);
    if (!k.data.empty()) fs::rename(k.data, own(set_name, ".001"), ec);
  }
}
