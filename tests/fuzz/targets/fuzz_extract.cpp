// Fuzz target of the installation archive: the input is the archive's directory and stream on
// drive E, unpacked onto drive D.
#include "tests/fuzz/targets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "installer/archive_format.h"
#include "installer/extraction.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "runtime/run_state.h"
#include "tests/fuzz/harness.h"

using namespace fuzz;

// Splits the fuzz input into an archive on drive E, runs extract_archive towards drive D and
// compares the drives before and after. For any input, changes must stay under WTELMORD on drive
// D. Only a run that reports success is held to more: its directory must be full size, its count
// in range, and a file present for each name.
int fuzz_extract(const uint8_t* data, std::size_t size) {
  World w("CDE");
  for (const char* f : {"WTELMORD/TMR", "WTELMORD/TDB", "WTELMORD/SPOOL", "WTELMORD/BILDER"})
    w.mkdir('D', f);
  platform::set_free_space_override('D', 500000000);
  if (platform::set_current_dir("D:\\") != 0) fail("drive D is not usable");
  rs().source_dir = "E:\\";
  const std::string_view bytes = as_text(data, size);
  w.put('E', std::string(archive_directory_name), bytes.substr(0, archive_directory_size));
  // The substr above clamps to a short input, but this one would throw out_of_range if its start
  // lay past the end, so a short input gets an empty stream.
  w.put('E', std::string(archive_stream_name),
          size > archive_directory_size ? bytes.substr(archive_directory_size) : std::string_view());
  // Entries of the seed archives, planted as links: unpacking replaces them, never writes
  // through them.
  plant_links(w, 'D', {"WTELMORD/TDB/text.txt", "WTELMORD/BILDER/two.bin"}, {"WTELMORD/TMR/prog.txt"});

  const Tree& before = w.before();
  const bool ended = ends_program(extract_archive);
  changes_only_under(before, w.after(), {"drive_d/WTELMORD/"}, "the extraction");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the extraction", ended);

  if (last_whole) {
    if (size < archive_directory_size) fail("extraction succeeded without a whole directory");
    ArchiveDirectoryRecord record;
    std::copy(data, data + archive_directory_size, record.begin());
    const ArchiveDirectory dir = decode_archive_directory(record);
    if (dir.count > archive_max_entries) fail("extraction succeeded with an impossible count");
    // The count bounds this index into the entries, hence the test above. Empty slots are counted
    // too but name no file.
    for (std::size_t k = 0; k < dir.count; ++k) {
      const std::string& name = dir.entries[k].name;
      if (!name.empty() && !platform::file_exists(name))
        fail("extraction succeeded but " + name + " is missing");
    }
  }
  return 0;
}
