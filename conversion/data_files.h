// Layouts of the application's data files in \WTELMORD\TMR: the leading fields of pp.dat and the
// five yearly files (the master record of stamm.dat is in runtime/master_record.h). Header-only
// accessors over byte buffers; the conversion rewrites records through them.
// Every byte not named here is opaque and travels unchanged when a record is read and written back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp1252.h"
#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/master_record.h"

// ---- File names (opened in lower case; the data-file table spells them in capitals) ----

constexpr std::string_view master_file = "stamm.dat";  // master_file_name as it is opened
constexpr std::string_view pp_file = "pp.dat";
constexpr std::string_view teich_file = "teich.dat";
constexpr std::string_view halle_file = "halle.dat";
constexpr std::string_view brut_file = "brut.dat";
constexpr std::string_view futter_file = "futter.dat";
constexpr std::string_view kalk_file = "kalk.dat";

// ---- pp.dat, record 0: three leading fields known, the rest opaque ----

constexpr std::size_t pp_record_size = 1198;
using PpRecord = std::array<uint8_t, pp_record_size>;

namespace pp_offset {
constexpr std::size_t leading_text = 0;  // text[8]
constexpr std::size_t byte_9 = 9;
constexpr std::size_t byte_10 = 10;
}  // namespace pp_offset
constexpr std::size_t pp_leading_text_length = 8;

inline std::string get_pp_leading_text(const PpRecord& r) {
  return get_text(r.data() + pp_offset::leading_text, pp_leading_text_length);
}
inline void set_pp_leading_text(PpRecord& r, std::string_view text) {
  put_text(r.data() + pp_offset::leading_text, pp_leading_text_length, text);
}

// ---- Yearly files: record k holds the year 2013 + k, then N entries of M bytes ----

struct YearlyLayout {
  std::string_view file_name;
  std::size_t record_size;
  std::size_t entry_count;  // N
  std::size_t entry_size;   // M
};

constexpr uint16_t first_year = 2013;  // year of record 0
constexpr std::size_t yearly_year_offset = 0;     // unsigned 16-bit
constexpr std::size_t yearly_entries_offset = 2;  // entry 1 starts here

constexpr YearlyLayout teich_layout{teich_file, 19052, 150, 127};
constexpr YearlyLayout halle_layout{halle_file, 4042, 40, 101};
constexpr YearlyLayout brut_layout{brut_file, 1682, 20, 84};
constexpr YearlyLayout futter_layout{futter_file, 4902, 50, 98};
constexpr YearlyLayout kalk_layout{kalk_file, 2942, 30, 98};

// The largest yearly record: the size of a buffer that fits every yearly file.
constexpr std::size_t max_yearly_record_size = 19052;

// Entry fields (offsets inside one entry). "num" fields hold numbers in a binary format that is
// never decoded here; only zero bytes are ever written into them.
namespace teich_entry {
constexpr std::size_t label = 0;   // text[25]
constexpr std::size_t text_2 = 26; // text[25]
constexpr std::size_t text_3 = 52; // text[12]
constexpr std::size_t num_1 = 65;  // 6 bytes
constexpr std::size_t num_2 = 71;  // 8 bytes
constexpr std::size_t num_3 = 79;  // 8 bytes
constexpr std::size_t opaque = 87; // 40 bytes
constexpr std::size_t label_length = 25;
}  // namespace teich_entry
namespace halle_entry {
constexpr std::size_t text_1 = 0;  // text[25]
constexpr std::size_t text_2 = 26; // text[12]
constexpr std::size_t num_1 = 39;  // 6 bytes
constexpr std::size_t num_2 = 45;  // 8 bytes
constexpr std::size_t num_3 = 53;  // 8 bytes
constexpr std::size_t opaque = 61; // 40 bytes
}  // namespace halle_entry
namespace brut_entry {
constexpr std::size_t text_1 = 0;  // text[25]
constexpr std::size_t num_1 = 26;  // 16-bit
constexpr std::size_t num_2 = 28;  // 8 bytes
constexpr std::size_t num_3 = 36;  // 8 bytes
constexpr std::size_t opaque = 44; // 40 bytes
}  // namespace brut_entry
// futter.dat and kalk.dat share this entry layout.
namespace futter_entry {
constexpr std::size_t text_1 = 0;  // text[35]
constexpr std::size_t num_1 = 36;  // 6 bytes
constexpr std::size_t num_2 = 42;  // 8 bytes
constexpr std::size_t num_3 = 50;  // 8 bytes
constexpr std::size_t opaque = 58; // 40 bytes
}  // namespace futter_entry
namespace kalk_entry = futter_entry;

// Offset of entry i (counted from 1) inside a record.
constexpr std::size_t yearly_entry_offset(const YearlyLayout& l, std::size_t i) {
  return yearly_entries_offset + (i - 1) * l.entry_size;
}

inline uint16_t get_yearly_year(const uint8_t* record) {
  return get_u16le(record + yearly_year_offset);
}
inline void set_yearly_year(uint8_t* record, uint16_t year) {
  put_u16le(record + yearly_year_offset, year);
}

inline std::string get_teich_label(const uint8_t* record, std::size_t i) {
  return get_text(record + yearly_entry_offset(teich_layout, i) + teich_entry::label,
                  teich_entry::label_length);
}
inline void set_teich_label(uint8_t* record, std::size_t i, std::string_view label) {
  put_text(record + yearly_entry_offset(teich_layout, i) + teich_entry::label,
           teich_entry::label_length, label);
}

// ---- Sizes checked against the entry tables and the data-file table ----

constexpr bool entry_fields_fill(const YearlyLayout& l, std::size_t last_offset) {
  return last_offset + 40 == l.entry_size;
}
// DOS file names compare without regard to the case of a to z.
constexpr bool same_file_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
  return true;
}
constexpr std::size_t table_record_size(std::string_view name) {
  for (const auto& e : data_file_table)
    if (!e.file_name.empty() && same_file_name(e.file_name, name)) return e.record_size;
  return 0;
}

static_assert(pp_offset::leading_text + 1 + pp_leading_text_length == pp_offset::byte_9);
static_assert(same_file_name(master_file, master_file_name));
static_assert(master_record_size == table_record_size(master_file));
static_assert(pp_record_size == table_record_size(pp_file));

static_assert(teich_layout.record_size == 2 + teich_layout.entry_count * teich_layout.entry_size);
static_assert(halle_layout.record_size == 2 + halle_layout.entry_count * halle_layout.entry_size);
static_assert(brut_layout.record_size == 2 + brut_layout.entry_count * brut_layout.entry_size);
static_assert(futter_layout.record_size == 2 + futter_layout.entry_count * futter_layout.entry_size);
static_assert(kalk_layout.record_size == 2 + kalk_layout.entry_count * kalk_layout.entry_size);

static_assert(teich_layout.record_size == table_record_size(teich_layout.file_name));
static_assert(halle_layout.record_size == table_record_size(halle_layout.file_name));
static_assert(brut_layout.record_size == table_record_size(brut_layout.file_name));
static_assert(futter_layout.record_size == table_record_size(futter_layout.file_name));
static_assert(kalk_layout.record_size == table_record_size(kalk_layout.file_name));

static_assert(entry_fields_fill(teich_layout, teich_entry::opaque));
static_assert(entry_fields_fill(halle_layout, halle_entry::opaque));
static_assert(entry_fields_fill(brut_layout, brut_entry::opaque));
static_assert(entry_fields_fill(futter_layout, futter_entry::opaque));
static_assert(entry_fields_fill(kalk_layout, kalk_entry::opaque));
static_assert(teich_entry::label + 1 + teich_entry::label_length == teich_entry::text_2);

static_assert(max_yearly_record_size == teich_layout.record_size);
static_assert(teich_layout.record_size >= halle_layout.record_size &&
              teich_layout.record_size >= brut_layout.record_size &&
              teich_layout.record_size >= futter_layout.record_size &&
              teich_layout.record_size >= kalk_layout.record_size);
