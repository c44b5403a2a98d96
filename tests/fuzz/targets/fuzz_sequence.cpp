// Fuzz target of the backup's sequence file: the input is ss.dat; a small data folder on drive C
// is backed up to drive D.
#include "tests/fuzz/targets.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/set_format.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "tests/fuzz/harness.h"

using namespace fuzz;

namespace {

// A small data folder: one record in every file of the table, a marker in its first byte.
void put_small_data(World& w) {
  static const auto* files = [] {
    auto* all = new std::vector<std::pair<std::string, std::string>>;
    int marker = 1;
    for (const auto& e : data_file_table) {
      if (e.file_name.empty()) continue;
      std::string record(e.record_size, '\0');
      record[0] = static_cast<char>(marker++);
      all->emplace_back("WTELMORD/TMR/" + std::string(e.file_name), std::move(record));
    }
    return all;
  }();
  for (const auto& [rel, record] : *files) w.put('C', rel, record);
}

bool is_set_file_name(const std::string& name, std::string_view extension) {
  if (name.size() != 12 || name.compare(0, 3, "TMR") != 0 || name.compare(8, 4, extension) != 0)
    return false;
  return std::all_of(name.begin() + 3, name.begin() + 8,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

int fuzz_sequence(const uint8_t* data, std::size_t size) {
  World w("CD");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  put_small_data(w);
  const std::string_view bytes = as_text(data, size);
  w.put('C', "WTELMORD/ss.dat", bytes);
  // Set 1, the number a restarted sequence reuses, is a link; set 2's directory dangles.
  plant_links(w, 'D', {"WSICH-TELMORD/TMR00001.001", "WSICH-TELMORD/TMR00001.W01"},
              {"WSICH-TELMORD/TMR00002.W01"});
  platform::set_free_space_override('D', 500000000);
  rs().data_drive = "C:";
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");

  const Tree& before = w.before();
  const bool ended = ends_program([] { run_backup_window(2301, true, false, 'D'); });
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/", "drive_d/WSICH-TELMORD/"}, "the backup");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the backup", ended);
  if (ended) return 0;

  std::vector<std::string> new_sets;
  for (const auto& [path, content] : after) {
    auto old = before.find(path);
    if (path.rfind("drive_d/", 0) == 0 && (old == before.end() || old->second != content))
      new_sets.push_back(path);
  }
  const std::string sequence = d.read('C', "WTELMORD/ss.dat");
  if (rs().run_ok != 1) {
    if (!new_sets.empty()) fail("a failed backup left " + new_sets.front());
    if (size >= static_cast<std::size_t>(sequence_record_size) && sequence != bytes)
      fail("a failed backup changed a readable sequence file");
    return 0;
  }
  // A whole set under a name the set choice can list, and the sequence moved on to a number
  // the next backup can name.
  if (new_sets.size() != 2) fail("a backup wrote " + std::to_string(new_sets.size()) + " files");
  const std::string prefix = "drive_d/WSICH-TELMORD/";
  const std::string data_name = new_sets[0].substr(std::min(prefix.size(), new_sets[0].size()));
  const std::string dir_name = new_sets[1].substr(std::min(prefix.size(), new_sets[1].size()));
  if (!is_set_file_name(data_name, ".001") || !is_set_file_name(dir_name, ".W01") ||
      data_name.compare(0, 8, dir_name, 0, 8) != 0)
    fail("the new set is named " + data_name + " and " + dir_name);
  if (sequence.size() < static_cast<std::size_t>(sequence_record_size))
    fail("the sequence file lost its record");
  const SequenceRecord after_rec = decode_sequence(reinterpret_cast<const uint8_t*>(sequence.data()));
  if (after_rec.last_number < 0 || after_rec.last_number > 9998)
    fail("the sequence file now holds " + std::to_string(after_rec.last_number));
  return 0;
}
