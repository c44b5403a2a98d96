// The conversion run: master record, pp.dat and the five yearly files, with the check points
// whose step numbers the fatal stop reports.
#include "conversion/umsetzrout.h"

#include <array>
#include <cstring>
#include <vector>

#include "conversion/conversion_ui.h"
#include "platform/record_file.h"
#include "runtime/io_check.h"
#include "runtime/run_state.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"

namespace {

// Converted yearly files hold the years 2013 to 2042 in records 0 to 29; the old versions end
// at record 18.
constexpr int64_t first_new_record = 19;
constexpr int64_t last_new_record = 29;

struct YearlyStep {
  const YearlyLayout& layout;
  int32_t step;  // check of the opening; it also catches what stayed pending from the file before
};
const std::array<YearlyStep, 5> yearly_steps = {{
    {teich_layout, 3},
    {halle_layout, 4},
    {brut_layout, 5},
    {futter_layout, 6},
    {kalk_layout, 7},
}};

constexpr int32_t step_open_master = 1;
constexpr int32_t step_read_master = 2;
constexpr int32_t step_read_pp = 9903;
constexpr int32_t step_write_pp = 9904;
constexpr int32_t step_seek_master = 49;
constexpr int32_t step_write_master = 50;

bool is_known_old_version(const std::string& v) {
  return v == "1.1" || v == "1.2" || v == "1.3" || v == "2.0";
}

std::string unknown_version_message(const std::string& version) {
  return "Datenversion \"" + version + "\" ist unbekannt, die Daten werden nicht umgesetzt";
}

// Version "1.1" only: the leading text of exactly eight blanks becomes the one character with
// code 1; bytes 9 and 10 become 0. Opening and reading are covered by the check after seeking.
void convert_pp_record() {
  platform::RecordFile pp;
  PpRecord rec{};
  platform::assign(pp, data_file_path(pp_file), pp_record_size);
  platform::reset(pp);
  platform::read_record(pp, rec.data());
  if (rec[pp_offset::leading_text] == pp_leading_text_length && get_pp_leading_text(rec) == blanks(8))
    set_pp_leading_text(rec, std::string(1, '\x01'));
  rec[pp_offset::byte_9] = 0;
  rec[pp_offset::byte_10] = 0;
  platform::seek(pp, 0);
  check_io(step_read_pp);
  platform::write_record(pp, rec.data());
  // On disk before the version mark: a crash after it must not leave "2.01" over old data.
  platform::flush(pp);
  check_io(step_write_pp);
  platform::close(pp);
}

// Records 19 to 29 become empty records of their years. Positioning, writing, flushing and
// closing are not checked here: a failure stays pending for the next check point.
void write_new_years(const YearlyStep& y, std::vector<uint8_t>& buffer) {
  platform::RecordFile f;
  platform::assign(f, data_file_path(y.layout.file_name), static_cast<uint32_t>(y.layout.record_size));
  platform::reset(f);
  check_io(y.step);
  // A file shorter than 19 records gets zero-filled records up to record 19.
  platform::seek(f, first_new_record);
  // After a failed positioning the writes would land on the years 2013 and on, which no later
  // run restores; skip them and leave the pending code to the next check.
  if (platform::file_pos(f) == first_new_record) {
    for (int64_t k = first_new_record; k <= last_new_record; ++k) {
      make_empty_yearly_record(buffer.data(), y.layout, static_cast<uint16_t>(first_year + k));
      platform::write_record(f, buffer.data());
    }
  }
  platform::flush(f);
  platform::close(f);
}

}  // namespace

bool version_sorts_before(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

void make_empty_yearly_record(uint8_t* record, const YearlyLayout& layout, uint16_t year) {
  std::memset(record, 0, layout.record_size);
  set_yearly_year(record, year);
  if (layout.file_name == teich_file)
    for (std::size_t i = 1; i <= layout.entry_count; ++i)
      set_teich_label(record, i, num_to_str(static_cast<int32_t>(i)));
}

void run_conversion() { conversion_ui().run_conversion_window(umsetzrout::Timer1Timer); }

namespace umsetzrout {

void Timer1Timer() {
  platform::set_file_mode(platform::FileMode::read_write);
  rs().run_ok = 1;

  platform::RecordFile master;
  platform::assign(master, data_file_path(master_file), master_record_size);
  platform::reset(master);
  check_io(step_open_master);
  platform::read_record(master, rs().master_rec.data());
  check_io(step_read_master);

  const std::string version = get_data_version(rs().master_rec);
  if (version == current_data_version) {
    platform::close(master);
    return;
  }
  if (version_sorts_before(version, "1.1")) {
    rs().run_ok = 0;
    ui().message_box("UPDATE auf Version 1.1 fehlt, bitte zuerst einspielen");
    platform::close(master);
    return;
  }
  if (!is_known_old_version(version)) {
    rs().run_ok = 0;
    ui().message_box(unknown_version_message(version));
    platform::close(master);
    return;
  }

  if (version == "1.1") convert_pp_record();
  if (version != "2.0") {
    set_backup_note_on(rs().master_rec, 1);
    std::vector<uint8_t> buffer(max_yearly_record_size);
    for (const auto& y : yearly_steps) write_new_years(y, buffer);
  }

  // The version mark goes last: a run stopped before it converts again next time.
  set_data_version(rs().master_rec, current_data_version);
  platform::seek(master, 0);
  check_io(step_seek_master);
  platform::write_record(master, rs().master_rec.data());
  check_io(step_write_master);
  platform::close(master);
}

}  // namespace umsetzrout
