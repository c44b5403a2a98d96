// Field positions of the data-file layouts and the empty yearly record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/data_files.h"
#include "conversion/umsetzrout.h"

namespace {

// The step 37 is odd, so any 256 bytes in a row all differ and a misplaced write is likely to
// show. Byte 7, for instance, holds 7 * 37 + 11 = 270, cut to 14.
MasterRecord patterned_master() {
  MasterRecord m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i * 37 + 11);
  return m;
}

// Each setter writes exactly the bytes listed, at the offset the file format fixes, and nothing else.
struct FieldCase {
  const char* field;
  void (*set)(MasterRecord&);
  std::size_t offset;
  // The length of this list also sets the end of the range that may change.
  std::vector<uint8_t> bytes;
};

// Numbers are stored low byte first, so 0x1234 becomes 34 12 and -2 becomes FE FF FF FF in two's
// complement. A text is a length byte followed by its characters, which makes "2.01" five bytes,
// 134 to 138.
const FieldCase field_cases[] = {
    {"error_kind", [](MasterRecord& m) { set_error_kind(m, 2); }, 7, {0x02}},
    {"error_io_code", [](MasterRecord& m) { set_error_io_code(m, 0x1234); }, 10, {0x34, 0x12}},
    {"backup_drive", [](MasterRecord& m) { set_backup_drive(m, 'D'); }, 130, {'D'}},
    {"data_version", [](MasterRecord& m) { set_data_version(m, "2.01"); }, 134, {4, '2', '.', '0', '1'}},
    {"tones_on", [](MasterRecord& m) { set_tones_on(m, 1); }, 140, {0x01}},
    {"error_step", [](MasterRecord& m) { set_error_step(m, -2); }, 197, {0xFE, 0xFF, 0xFF, 0xFF}},
    {"backup_note_on", [](MasterRecord& m) { set_backup_note_on(m, 1); }, 208, {0x01}},
};

TEST(DataFiles, MasterFieldsSitAtTheirOffsetsAndTouchNothingElse) {
  for (const auto& c : field_cases) {
    SCOPED_TRACE(c.field);
    const MasterRecord before = patterned_master();
    MasterRecord m = before;
    c.set(m);
    for (std::size_t i = 0; i < m.size(); ++i) {
      // Inside the field the listed byte is expected, everywhere else the byte from before the
      // call. A setter that writes too wide therefore fails at the first byte beyond its field.
      if (i >= c.offset && i < c.offset + c.bytes.size())
        EXPECT_EQ(m[i], c.bytes[i - c.offset]) << "byte " << i;
      else
        EXPECT_EQ(m[i], before[i]) << "byte " << i;
    }
  }
}

// A master record as the application writes it, spelled byte by byte from the file format's table
// and not from the accessors' offsets: every getter must find its value at the right place.
TEST(DataFiles, MasterFieldsReadFromAKnownRecord) {
  MasterRecord m{};
  m.fill(0x5A);  // the opaque bytes around the fields
  m[7] = 4;                                    // error_kind
  // 0x2A + 0x01 * 256 = 42 + 256 = 298.
  m[10] = 0x2A, m[11] = 0x01;                  // error_io_code 298
  m[130] = 'F';                                // backup_drive
  // Byte 138 keeps the filler 0x5A, so a getter that ignores the length byte would return a fourth
  // character.
  m[134] = 3, m[135] = '1', m[136] = '.', m[137] = '3';  // data_version "1.3"
  m[140] = 1;                                  // tones_on
  // 0x39 + 0x30 * 256 = 57 + 12288 = 12345.
  m[197] = 0x39, m[198] = 0x30, m[199] = 0, m[200] = 0;  // error_step 12345
  m[208] = 0;                                  // backup_note_on
  EXPECT_EQ(get_error_kind(m), 4);
  EXPECT_EQ(get_error_io_code(m), 298);
  EXPECT_EQ(get_backup_drive(m), 'F');
  EXPECT_EQ(get_data_version(m), "1.3");
  EXPECT_EQ(get_tones_on(m), 1);
  EXPECT_EQ(get_error_step(m), 12345);
  EXPECT_EQ(get_backup_note_on(m), 0);
}

TEST(DataFiles, MasterFieldsReadBack) {
  MasterRecord m = patterned_master();
  // The largest 16-bit value comes back as -1 if the getter reads it as signed.
  set_error_io_code(m, 65535);
  // 99999 exceeds 65535, so a step cut to two bytes would not read back.
  set_error_step(m, 99999);
  set_backup_drive(m, 'Z');
  EXPECT_EQ(get_error_io_code(m), 65535);
  EXPECT_EQ(get_error_step(m), 99999);
  EXPECT_EQ(get_backup_drive(m), 'Z');
}

TEST(DataFiles, ShorterDataVersionKeepsTheBytesBehindItsLength) {
  MasterRecord m = patterned_master();
  // The text field is the length byte at 134 and four characters at 135 to 138. "1.1" fills only
  // 135 to 137, so 138 must keep its old value.
  const uint8_t last = m[138];
  set_data_version(m, "1.1");
  EXPECT_EQ(m[134], 3);
  EXPECT_EQ(m[138], last);
  EXPECT_EQ(get_data_version(m), "1.1");
  // A length byte beyond the field's size reads as the whole field.
  m[134] = 200;
  EXPECT_EQ(get_data_version(m).size(), 4u);
}

TEST(DataFiles, PpLeadingTextAndTheTwoBytesBehindIt) {
  PpRecord r{};
  r.fill(0x55);
  set_pp_leading_text(r, "abc");
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(std::string(r.begin() + 1, r.begin() + 4), "abc");
  EXPECT_EQ(r[4], 0x55);  // behind the length: untouched
  EXPECT_EQ(pp_offset::byte_9, 9u);
  EXPECT_EQ(pp_offset::byte_10, 10u);
  EXPECT_EQ(get_pp_leading_text(r), "abc");
}

struct LayoutCase {
  const YearlyLayout& layout;
  // The numbers are typed in again here rather than taken from the layout, so a change to the
  // layout fails the test. They fit together as two year bytes plus the entries: 2 + 150 * 127 =
  // 19052 for teich_layout.
  std::size_t record_size, entries, entry_size;
};

const LayoutCase layout_cases[] = {
    {teich_layout, 19052, 150, 127}, {halle_layout, 4042, 40, 101}, {brut_layout, 1682, 20, 84},
    {futter_layout, 4902, 50, 98},   {kalk_layout, 2942, 30, 98},
};

TEST(DataFiles, EmptyTeichRecordFor2032) {
  // Filled with non-zero bytes, so any byte the function leaves unwritten fails the zero checks
  // below.
  std::vector<uint8_t> r(19052, 0xAA);
  make_empty_yearly_record(r.data(), teich_layout, 2032);
  // 2032 is 0x07F0, stored low byte first.
  EXPECT_EQ(r[0], 0xF0);
  EXPECT_EQ(r[1], 0x07);
  EXPECT_EQ(r[2], 1);
  EXPECT_EQ(r[3], '1');
  // Entries count from 1 and start behind the two year bytes, so entry 150 starts at 18925 and
  // ends exactly at the record size of 19052.
  const std::size_t e150 = 2 + 149 * 127;
  EXPECT_EQ(r[e150], 3);
  EXPECT_EQ(std::string(r.begin() + e150 + 1, r.begin() + e150 + 4), "150");
  EXPECT_EQ(get_yearly_year(r.data()), 2032);
  EXPECT_EQ(get_teich_label(r.data(), 42), "42");

  // Everything but the year and the label characters is zero: texts empty, numbers zero.
  for (std::size_t i = 1; i <= 150; ++i) {
    const std::string digits = std::to_string(i);
    const std::size_t at = 2 + (i - 1) * 127;
    ASSERT_EQ(r[at], digits.size()) << "entry " << i;
    ASSERT_EQ(std::string(r.begin() + at + 1, r.begin() + at + 1 + digits.size()), digits);
    // Covers the rest of the entry behind its label. Entry 42 starts at 5209, has its digits at
    // 5210 and 5211, and must be zero from 5212 to 5335.
    for (std::size_t b = at + 1 + digits.size(); b < at + 127; ++b)
      ASSERT_EQ(r[b], 0) << "entry " << i << " byte " << b - at;
  }
}

TEST(DataFiles, EmptyRecordsOfTheOtherYearlyFilesHoldOnlyTheYear) {
  for (const auto& c : layout_cases) {
    SCOPED_TRACE(std::string(c.layout.file_name));
    EXPECT_EQ(c.layout.record_size, c.record_size);
    EXPECT_EQ(c.layout.entry_count, c.entries);
    EXPECT_EQ(c.layout.entry_size, c.entry_size);
    // Its entries carry labels, so the all-zero check does not apply; its sizes have been compared
    // by now.
    if (c.layout.file_name == teich_file) continue;
    // The one extra byte is a guard: it must still be 0xAA after the call.
    std::vector<uint8_t> r(c.record_size + 1, 0xAA);
    make_empty_yearly_record(r.data(), c.layout, 2042);
    EXPECT_EQ(r[0], 0xFA);
    EXPECT_EQ(r[1], 0x07);
    for (std::size_t b = 2; b < c.record_size; ++b) ASSERT_EQ(r[b], 0) << "byte " << b;
    EXPECT_EQ(r[c.record_size], 0xAA) << "wrote past the record";
  }
}

struct OrderCase {
  const char* a;
  const char* b;
  bool before;
};

// The order is by text, not by number: "1.10" sorts after "1.1" because the shorter text is its
// prefix. "\xE9" has code 233 and must sort after "1.1", which a comparison of signed characters
// would turn round. Equal versions are not before each other.
TEST(DataFiles, VersionOrderByCharacterCodesWithPrefixFirst) {
  const OrderCase cases[] = {
      {"1.0", "1.1", true},  {"", "1.1", true},      {"1", "1.1", true},
      {"1.1", "1.1", false}, {"1.10", "1.1", false}, {"2.02", "1.1", false},
      {"1.1", "1.0", false}, {"0.9", "1.1", true},   {"\xE9", "1.1", false},  // codes above 127
      {"1.1", "\xE9", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(version_sorts_before(c.a, c.b), c.before) << '"' << c.a << "\" vs \"" << c.b << '"';
}

}  // namespace
