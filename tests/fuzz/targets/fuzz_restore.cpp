// Fuzz target of the restore: the input is a backup set on drive D, restored into the data
// folder on drive C.
#include "tests/fuzz/targets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/set_format.h"
#include "platform/drives.h"
#include "platform/record_file.h"
#include "runtime/constants.h"
#include "runtime/master_record.h"
#include "runtime/run_state.h"
#include "tests/fuzz/harness.h"

using namespace fuzz;

namespace {

// After a restore reported success: the directory is sound, and every file it names holds
// exactly the records its blocks carry (the last entry of a name wins).
void check_restored_set(std::string_view directory, std::string_view stream) {
  if (directory.size() < set_directory_size) fail("restore succeeded without a whole directory");
  SetDirectory dir;
  if (!decode_set_directory(reinterpret_cast<const uint8_t*>(directory.data()), backup_block_size,
                            dir))
    fail("restore succeeded with a damaged directory");
  std::map<std::string, std::pair<std::string, int64_t>> expected;  // upper path -> path, bytes
  std::vector<uint8_t> block(backup_block_size);
  std::size_t offset = 0;
  for (const auto& e : dir.entries) {
    int64_t records = 0;
    for (uint16_t b = 0; b < e.block_count; ++b, offset += backup_block_size) {
      std::fill(block.begin(), block.end(), 0);
      const std::size_t valid =
          offset < stream.size() ? std::min<std::size_t>(backup_block_size, stream.size() - offset) : 0;
      std::copy_n(stream.data() + std::min(offset, stream.size()), valid, block.begin());
      std::vector<BlockItem> items;
      if (!decode_block(block.data(), valid, e.record_size, items))
        fail("restore succeeded over a damaged block of " + e.path);
      records += static_cast<int64_t>(items.size());
    }
    expected[upper(e.path)] = {e.path, records * e.record_size};
  }
  for (const auto& [key, want] : expected) {
    const int64_t got = dos_file_size(want.first);
    if (got != want.second)
      fail("restored " + want.first + " holds " + std::to_string(got) + " bytes, the set " +
           std::to_string(want.second));
  }
}

}  // namespace

int fuzz_restore(const uint8_t* data, std::size_t size) {
  World w("CD");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  w.put('C', "WTELMORD/TMR/STAMM.DAT", std::string(608, 'o'));
  w.put('C', "WTELMORD/TMR/PP.DAT", std::string(1198, 'o'));
  rs().data_drive = "C:";
  rs().restore_unattended = 1;
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");
  const std::string_view bytes = as_text(data, size);
  const std::string_view directory = bytes.substr(0, set_directory_size);
  const std::string_view stream =
      size > set_directory_size ? bytes.substr(set_directory_size) : std::string_view();
  w.put('D', "WSICH-TELMORD/TMR00001.W01", directory);
  w.put('D', "WSICH-TELMORD/TMR00001.001", stream);
  plant_links(w, 'C', {"WTELMORD/TMR/TEICH.DAT", "WTELMORD/TMR/~HALLE.DAT"}, {"WTELMORD/TMR/BRUT.DAT"});

  const Tree& before = w.before();
  const bool ended = ends_program([] { run_backup_window(2300, false, false, 'D'); });
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/"}, "the restore");
  if (platform::file_mode() != platform::FileMode::read_write)
    fail("the restore left the read-only file mode behind");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the restore", ended);
  const std::string tmr = "drive_c/WTELMORD/TMR/";
  for (const auto& [path, content] : after) {
    auto old = before.find(path);
    if (path.rfind(tmr + "~", 0) == 0 && (old == before.end() || old->second != content))
      fail("the restore left its temporary file " + path);
  }
  if (last_whole) {
    check_restored_set(directory, stream);
    // The master file is there with at least one whole record: the next start reads it.
    const std::string master = d.read('C', "WTELMORD/TMR/STAMM.DAT");
    if (master.size() < master_record_size || master.size() % master_record_size != 0)
      fail("a whole restore left a master file of " + std::to_string(master.size()) + " bytes");
  } else if (!ended) {
    // A failed restore changes no data file; only the master file may go, marking the data as
    // incomplete.
    for (const auto& [path, content] : after) {
      if (path.rfind(tmr, 0) != 0 || upper(path.substr(tmr.size())) == "STAMM.DAT") continue;
      auto old = before.find(path);
      if (old == before.end() || old->second != content) fail("a failed restore changed " + path);
    }
  }
  return 0;
}
