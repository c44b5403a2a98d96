// Fuzz target of the version conversion: the input is the master, pp and yearly files of the
// data folder on drive C, laid out as targets.h says.
#include "tests/fuzz/targets.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/data_files.h"
#include "conversion/umsetzrout.h"
#include "platform/drives.h"
#include "runtime/run_state.h"
#include "tests/fuzz/harness.h"

using namespace fuzz;

namespace {

// Control byte i, slice i and yearly[i] all belong to entry i, so a new order here would give
// existing inputs another meaning.
const YearlyLayout* const yearly_files[] = {&teich_layout, &halle_layout, &brut_layout,
                                            &futter_layout, &kalk_layout};

// The bytes of one yearly file as the input describes it; nullopt-like flag for a missing file.
bool yearly_file(std::string_view rest, int index, const YearlyLayout& layout, std::string& out) {
  // An input may stop within the five control bytes. With a rest of 3 bytes, files 0 to 2 are
  // described and files 3 and 4 are missing.
  if (rest.size() <= static_cast<std::size_t>(index)) return false;
  const auto control = static_cast<uint8_t>(rest[index]);
  if ((control & 0x40) != 0) return false;
  const std::string_view body = rest.size() > 5 ? rest.substr(5) : std::string_view();
  const std::size_t slice = body.size() / 5;
  // The last file takes everything from its start on, so the up to four bytes that the division by
  // five leaves over are used too.
  const std::string_view part =
      body.substr(slice * index, index == 4 ? std::string_view::npos : slice);
  const std::size_t records = control & 31;
  std::size_t length = records * layout.record_size;
  if ((control & 0x20) != 0) length += part.size() % layout.record_size;
  out.assign(length, '\0');
  // The part is repeated over the whole length without starting afresh at record borders. A part
  // of "abc" fills 8 bytes as "abcabcab".
  if (!part.empty())
    for (std::size_t i = 0; i < length; ++i) out[i] = part[i % part.size()];
  return true;
}

std::string tmr(std::string_view name) { return "WTELMORD/TMR/" + std::string(name); }

}  // namespace

// Cuts the input into master, pp and yearly files, plants them and runs the real conversion
// between two snapshots. The order of the checks matters: ended and refused runs return early, so
// the later rules can take a reported success for granted.
int fuzz_conversion(const uint8_t* data, std::size_t size) {
  World w("C");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  rs().data_drive = "C:";
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");
  const std::string_view bytes = as_text(data, size);
  // A copy of the input's record, needed after the run to compare the version mark with the file
  // the conversion left.
  const std::string master(bytes.substr(0, master_record_size));
  const std::string_view after_master =
      size > master_record_size ? bytes.substr(master_record_size) : std::string_view();
  const std::string pp(after_master.substr(0, pp_record_size));
  const std::string_view rest =
      after_master.size() > pp_record_size ? after_master.substr(pp_record_size) : std::string_view();
  w.put('C', tmr(master_file), master);
  w.put('C', tmr(pp_file), pp);
  // Kept between inputs, so that their room is: a yearly file may be more than half a megabyte.
  static std::array<std::string, 5> yearly;
  for (int i = 0; i < 5; ++i) {
    if (yearly_file(rest, i, *yearly_files[i], yearly[i])) w.put('C', tmr(yearly_files[i]->file_name), yearly[i]);
    else yearly[i].clear();
  }

  // The snapshot follows the planting of all files, so later differences come from the conversion
  // alone.
  const Tree& before = w.before();
  const bool ended = ends_program(run_conversion);
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/TMR/"}, "the conversion");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the conversion", ended);

  std::string old_version;
  if (master.size() == master_record_size) {
    MasterRecord m;
    std::copy(master.begin(), master.end(), m.begin());
    old_version = get_data_version(m);
  }
  const std::string master_now = d.read('C', tmr(master_file));
  if (ended) {
    // A stopped conversion must be able to run again: the version mark stays as it was.
    const std::size_t at = master_offset::data_version, n = data_version_length + 1;
    // A master file shorter than one record counts as a changed mark too, and the size test keeps
    // compare from starting past its end.
    if (master.size() == master_record_size &&
        (master_now.size() < master_record_size || master_now.compare(at, n, master, at, n) != 0))
      fail("a stopped conversion changed the version mark");
    return 0;
  }
  const bool known_old = old_version == "1.1" || old_version == "1.2" || old_version == "1.3" ||
                         old_version == "2.0";
  if (rs().run_ok != 1) {
    // Compares the whole trees, so a refusal may not leave even one new file behind.
    if (before != after) fail("a refused conversion changed files");
    return 0;
  }
  if (old_version != current_data_version && !known_old)
    fail("version \"" + old_version + "\" counted as converted");
  if (master_now.size() < master_record_size) fail("stamm.dat lost its master record");
  MasterRecord now;
  std::copy_n(master_now.begin(), master_record_size, now.begin());
  if (get_data_version(now) != current_data_version) fail("converted data without the new mark");
  if (old_version == current_data_version) {
    if (before != after) fail("data at the current version were changed");
    return 0;
  }
  // For data from 2.0 the new version mark is the last thing asked; the rules for the empty years
  // below do not apply.
  if (old_version == "2.0") return 0;
  // Older versions: every yearly file holds the empty years 2032 to 2042 in records 19 to 29,
  // and the years before keep their bytes.
  std::vector<uint8_t> empty(max_yearly_record_size);
  for (int i = 0; i < 5; ++i) {
    const YearlyLayout* l = yearly_files[i];
    const std::string name(l->file_name);
    // The view lasts only until the next file_view call, so each file is checked to the end before
    // the loop moves on.
    const std::string_view now_bytes = file_view(d, 'C', tmr(name));
    const std::string& old_bytes = yearly[i];
    // Counts bytes, not records: a partial record at the end of a short old file must survive as
    // well. A missing file gives 0, and the comparison below then passes.
    const std::size_t kept = std::min(old_bytes.size(), 19 * l->record_size);
    if (now_bytes.size() < 30 * l->record_size) fail(name + " is shorter than 30 years");
    if (now_bytes.compare(0, kept, old_bytes, 0, kept) != 0) fail(name + " lost an old year");
    for (int k = 19; k <= 29; ++k) {
      // As record 19 is the year 2032, record 0 is 2013, and the last round with k = 29 builds
      // 2042.
      make_empty_yearly_record(empty.data(), *l, static_cast<uint16_t>(first_year + k));
      if (now_bytes.compare(k * l->record_size, l->record_size,
                            reinterpret_cast<const char*>(empty.data()), l->record_size) != 0)
        fail(name + " record " + std::to_string(k) + " is not the empty year");
    }
  }
  return 0;
}
