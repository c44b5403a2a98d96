// The archive layout: field offsets, chunking, the name rule and the whole-archive check.
#include <gtest/gtest.h>

#include <string>

#include "installer/archive_format.h"
#include "runtime/bytes.h"

namespace {

// Pins the archive's byte layout, name rule and whole-archive check with hand-worked values. The
// directory is a 1891-byte record: a count byte, then 30 slots of 63 bytes, each a length byte, 60
// name bytes and a little-endian chunk count. The stream holds chunks of at most 16384 bytes, each
// behind a two-byte length. The tests build both with the installer's encoders and set single
// bytes by hand for some faults.
std::string dir_bytes(const std::vector<ArchiveEntry>& entries) {
  ArchiveDirectoryRecord r = encode_directory(entries);
  return std::string(r.begin(), r.end());
}

// Entry n starts at 1 + 63 * (n - 1), even after an empty slot: entry 3 begins at 127 and its
// count 0x1234 lies at 188, low byte first.
TEST(ArchiveFormat, FieldsSitAtTheirOffsets) {
  ArchiveDirectoryRecord r = encode_directory(
      {{"\\WTELMORD\\TDB\\text.txt", 3, 0}, {"", 0, 0}, {"\\WTELMORD\\A", 0x1234, 0}});
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 22);                                          // entry 1: length byte
  EXPECT_EQ(std::string(r.begin() + 2, r.begin() + 24), "\\WTELMORD\\TDB\\text.txt");
  EXPECT_EQ(get_u16le(&r[62]), 3);                              // entry 1: chunk count
  EXPECT_EQ(r[1 + 63], 0);                                      // entry 2: empty slot
  EXPECT_EQ(r[1 + 2 * 63], 11);                                 // entry 3
  EXPECT_EQ(r[62 + 2 * 63], 0x34);
  EXPECT_EQ(r[63 + 2 * 63], 0x12);
  EXPECT_EQ(r[1890], 0);                                        // entry 30 ends the record
}

// Only the name is cut to its field, bytes 2 to 61. The damaged length stays readable as stored,
// and the chunk count behind the name is unaffected.
TEST(ArchiveFormat, DecodingCapsAnOverlongNameAtSixtyCharacters) {
  ArchiveDirectoryRecord r{};
  r[0] = 1;
  r[1] = 200;  // a damaged length byte
  for (int i = 2; i < 62; ++i) r[i] = 'N';
  put_u16le(&r[62], 7);
  const ArchiveDirectory d = decode_archive_directory(r);
  EXPECT_EQ(d.entries[0].name, std::string(60, 'N'));
  EXPECT_EQ(d.entries[0].stored_name_length, 200);
  EXPECT_EQ(d.entries[0].chunk_count, 7);
}

TEST(ArchiveFormat, ChunksSplitAtTheBufferSize) {
  struct Case {
    std::size_t size;
    uint64_t chunks;
    std::vector<uint16_t> lengths;
  };
  // 16384 bytes still fit one chunk, 16385 need a second holding one byte, and empty content makes
  // no chunk at all.
  const Case cases[] = {{0, 0, {}},
                        {1, 1, {1}},
                        {16384, 1, {16384}},
                        {16385, 2, {16384, 1}},
                        {3 * 16384, 3, {16384, 16384, 16384}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string content(c.size, '\0');
    // 253 does not divide 16384, so full chunks start on different values (0, 192, 131) and a
    // repeated or swapped chunk would show.
    for (std::size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>(i % 253);
    EXPECT_EQ(chunks_for_size(c.size), c.chunks);
    const std::string stream = encode_chunks(content);
    std::vector<uint16_t> lengths;
    std::string joined;
    for (std::size_t pos = 0; pos < stream.size();) {
      uint16_t len = get_u16le(reinterpret_cast<const uint8_t*>(stream.data() + pos));
      lengths.push_back(len);
      joined += stream.substr(pos + 2, len);
      pos += 2 + len;
    }
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(joined, content);
  }
}

TEST(ArchiveFormat, OnlyNamesInsideTheInstallFolderAreAccepted) {
  struct Case {
    const char* name;
    const char* current;
    bool inside;
  };
  // The current directory decides names without a leading separator. Either slash separates and
  // letter case is ignored, while the rows with .. or a colon are refused wherever the path would
  // end up. The folder must match as a whole component, so WTELMORDX is outside.
  const Case cases[] = {
      {"\\WTELMORD\\TDB\\text.txt", "D:\\", true},
      {"\\wtelmord\\x.dll", "D:\\", true},
      {"\\\\WTELMORD\\\\x.dll", "D:\\", true},
      {"\\WTELMORD\\.\\x.dll", "D:\\", true},
      {"WTELMORD\\x.dll", "D:\\", true},          // relative to the root
      {"x.dll", "D:\\WTELMORD", true},             // relative to the install folder
      {"x.dll", "D:\\", false},
      {"WTELMORD\\x.dll", "D:\\OTHER", false},
      {"\\WTELMORD", "D:\\", false},               // the folder itself is no file in it
      {"\\WTELMORD\\", "D:\\", false},
      {"\\WTELMORD\\..\\x.dll", "D:\\", false},
      {"\\WTELMORD\\TMR\\..\\x.dll", "D:\\", false},  // would stay inside, still refused
      {"/WTELMORD/../x.dll", "D:\\", false},
      {"\\WTELMORD/..\\x.dll", "D:\\", false},
      {"D:\\WTELMORD\\x.dll", "D:\\", false},
      {"C:x.dll", "C:\\WTELMORD", false},
      {"\\WTELMORD\\a:b", "D:\\", false},
      {"\\WTELMORDX\\x.dll", "D:\\", false},
      {"\\SYSTEM\\x.dll", "D:\\", false},
      {"", "D:\\", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lands_in_install_folder(c.name, c.current), c.inside) << c.name << " in " << c.current;
}

TEST(ArchiveCheck, SoundArchiveListsSizesAndTrailingBytes) {
  const std::string dir = dir_bytes({{"\\WTELMORD\\TDB\\text.txt", 2, 0}, {"", 0, 0},
                                     {"\\WTELMORD\\B", 0, 0}});
  // 20000 bytes become chunks of 16384 and 3616; the four bytes left over are counted but are no
  // problem.
  const std::string stream = encode_chunks(std::string(20000, 'a')) + "tail";
  const ArchiveReport r = check_archive(dir, stream);
  EXPECT_TRUE(r.problems.empty());
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files[0].number, 1);
  EXPECT_EQ(r.files[0].size, 20000u);
  EXPECT_EQ(r.files[0].chunk_count, 2);
  // The empty slot is not listed, yet entry 3 keeps its slot number.
  EXPECT_EQ(r.files[1].number, 3);
  EXPECT_EQ(r.files[1].size, 0u);
  EXPECT_EQ(r.trailing_bytes, 4u);
}

TEST(ArchiveCheck, NamesWhatIsWrongWithADamagedArchive) {
  const std::string cat = "\\WTELMORD\\TDB\\text.txt";
  std::string over_thirty = dir_bytes({{cat, 0, 0}});
  over_thirty[0] = 31;
  std::string long_name = dir_bytes({{cat, 0, 0}, {"\\WTELMORD\\x", 0, 0}});
  long_name[1 + 63] = 61;
  uint8_t big[2];
  put_u16le(big, 16385);
  struct Case {
    const char* what;
    std::string directory, stream, problem;
  };
  // Exactly one problem is expected per row, so the rest of each archive is sound; an entry with
  // zero chunks needs no stream. The content row splits its literal because \x00ab would be read
  // as one hex escape, and passes the length 4 because a zero byte would end the string early.
  const Case cases[] = {
      {"short directory", dir_bytes({{cat, 0, 0}}).substr(0, 1890), "", "fewer than one record"},
      {"count above 30", over_thirty, "", "entry count 31 is above 30"},
      {"name above 60", long_name, "", "name length 61 is above 60"},
      {"empty slot with chunks", dir_bytes({{cat, 0, 0}, {"", 2, 0}}), "",
       "entry 2: empty slot with 2 chunks"},
      {"outside the folder", dir_bytes({{cat, 0, 0}, {"\\WINDOWS\\x", 0, 0}}), "",
       "entry 2: \\WINDOWS\\x lies outside"},
      {"catalogue not first", dir_bytes({{"\\WTELMORD\\x", 0, 0}}), "", "entry 1 is not"},
      {"stream ends in a length", dir_bytes({{cat, 1, 0}}), "\x01", "ends before chunk 1 of 1"},
      {"stream ends in the second length", dir_bytes({{cat, 2, 0}}), encode_chunks("abc") + "\x09",
       "ends before chunk 2 of 2"},
      {"stream ends in content", dir_bytes({{cat, 1, 0}}), std::string("\x05\x00" "ab", 4),
       "ends inside chunk 1 of 1"},
      {"chunk too long", dir_bytes({{cat, 1, 0}}),
       std::string(reinterpret_cast<char*>(big), 2) + std::string(16385, 'z'),
       "chunk 1 is 16385 bytes long, above 16384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ArchiveReport r = check_archive(c.directory, c.stream);
    ASSERT_EQ(r.problems.size(), 1u) << (r.problems.empty() ? "" : r.problems[0]);
    EXPECT_NE(r.problems[0].find(c.problem), std::string::npos) << r.problems[0];
  }
}

}  // namespace
