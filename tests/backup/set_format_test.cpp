// Byte-level tests of the backup set layout: items, blocks, directory, sequence, names.
#include "backup/set_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "runtime/bytes.h"
#include "runtime/constants.h"

namespace {

// Builds records, blocks, directories and sequence records in memory, and compares the stored
// bytes and the values read back with fixed expectations. Records go through block_start, then a
// block_is_full_for check before each block_append; decode_block finds the items again and
// expand_item restores each to its full size. An item's length depends on the last nonzero byte,
// so record_with_last_nonzero places that byte at a chosen position and leaves zeros behind it.
// Directories and set numbers are tested the same way, with damaged or extreme input beside the
// normal cases.
std::vector<uint8_t> record_with_last_nonzero(std::size_t size, std::size_t last_pos) {
  std::vector<uint8_t> r(size, 0);
  for (std::size_t i = 0; i < last_pos; ++i) r[i] = static_cast<uint8_t>(0x41 + i % 26);
  if (last_pos > 0) r[last_pos - 1] = 0x7F;
  return r;
}

TEST(SetFormat, TwoMasterRecordsGiveTheDocumentedBlock) {
  auto first = record_with_last_nonzero(608, 200);
  std::vector<uint8_t> second(608, 0);
  std::vector<uint8_t> block(backup_block_size, 0xEE);  // stale bytes must be cleared
  BlockWriter b;
  block_start(b, block.data(), block.size());
  ASSERT_FALSE(block_is_full_for(b, 608));
  block_append(b, first.data(), 608, false);
  ASSERT_FALSE(block_is_full_for(b, 608));
  block_append(b, second.data(), 608, false);

  // The count and each item length are two bytes, high byte first: 0x0002 items, then 0x00C8 = 200
  // bytes of the first record. The all-zero record still stores three bytes, so b.used is 2 + 2 +
  // 200 + 2 + 3 = 209.
  std::vector<uint8_t> expected = {0x00, 0x02, 0x00, 0xC8};
  expected.insert(expected.end(), first.begin(), first.begin() + 200);
  expected.insert(expected.end(), {0x00, 0x03, 0x00, 0x00, 0x00});
  ASSERT_EQ(b.used, expected.size());
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + expected.size()), expected);
  for (std::size_t i = expected.size(); i < block.size(); ++i) ASSERT_EQ(block[i], 0) << i;

  std::vector<BlockItem> items;
  ASSERT_TRUE(decode_block(block.data(), block.size(), 608, items));
  ASSERT_EQ(items.size(), 2u);
  // The buffer starts as 0xAA and is used for both records, so expand_item must write the zero
  // tail itself. If it copied only the stored bytes, 0xAA or bytes of the first record would
  // remain.
  std::vector<uint8_t> back(608, 0xAA);
  expand_item(block.data(), items[0], back.data(), 608);
  EXPECT_EQ(back, first);
  expand_item(block.data(), items[1], back.data(), 608);
  EXPECT_EQ(back, second);
}

TEST(SetFormat, ItemLengthRule) {
  // last_nonzero is a position counted from 1, with 0 for an all-zero record. The expected length
  // equals that position but is at least 3, so 1 gives 3 and 4 gives 4; short_first overrides both
  // with 14.
  struct Case {
    std::size_t size, last_nonzero;
    bool short_first;
    uint16_t expected;
  } cases[] = {
      {608, 0, false, 3},      // all zeros: three zero bytes
      {608, 1, false, 3},      // below the minimum
      {608, 3, false, 3},
      {608, 4, false, 4},
      {608, 608, false, 608},  // no trailing zero
      {608, 0, true, 14},      // short first record: exactly 14 whatever the content
      {608, 600, true, 14},
      {266, 266, false, 266},
      // Zero tails are skipped 64 bytes, then a word at a time: every place against the edges
      // of both counts.
      {1198, 1190, false, 1190}, {1198, 1191, false, 1191}, {1198, 1197, false, 1197},
      {19052, 9, false, 9},      {19052, 16, false, 16},    {19052, 17, false, 17},
      {19052, 19045, false, 19045}, {7, 0, false, 3},       {7, 7, false, 7},
      {8, 8, false, 8},          {9, 1, false, 3},
      {1198, 1134, false, 1134}, {1198, 1135, false, 1135}, {1198, 1133, false, 1133},
      {64, 64, false, 64},       {64, 1, false, 3},         {65, 1, false, 3},
      {128, 64, false, 64},      {128, 65, false, 65},      {19052, 19052 - 63, false, 19052 - 63},
  };
  for (const auto& c : cases) {
    auto r = record_with_last_nonzero(c.size, c.last_nonzero);
    EXPECT_EQ(item_length(r.data(), c.size, c.short_first), c.expected)
        << c.size << "/" << c.last_nonzero << "/" << c.short_first;
  }
  // A single byte anywhere in two and a half chunks, all else zero.
  for (std::size_t at = 0; at < 160; ++at) {
    std::vector<uint8_t> r(160, 0);
    r[at] = 1;
    // The index counts from 0 and the length from 1: a byte at index 63 gives 64, one at index 64
    // gives 65. Indexes 0 to 2 all give the minimum of 3.
    EXPECT_EQ(item_length(r.data(), r.size(), false), std::max<std::size_t>(at + 1, 3)) << at;
  }
}

TEST(SetFormat, ShortFirstRecordComesBackWithZerosAfterByte14) {
  auto r = record_with_last_nonzero(608, 300);
  std::vector<uint8_t> block(backup_block_size);
  BlockWriter b;
  block_start(b, block.data(), block.size());
  block_append(b, r.data(), 608, true);
  // Bytes 0 and 1 hold the item count, so the first length stands at offset 2. Without the short
  // form it would be 300, the position of the last nonzero byte.
  EXPECT_EQ(get_u16be(block.data() + 2), 14);
  std::vector<BlockItem> items;
  ASSERT_TRUE(decode_block(block.data(), block.size(), 608, items));
  std::vector<uint8_t> back(608);
  expand_item(block.data(), items[0], back.data(), 608);
  std::vector<uint8_t> expected(608, 0);
  std::memcpy(expected.data(), r.data(), 14);
  EXPECT_EQ(back, expected);
}

TEST(SetFormat, AllZeroRecordsRoundTripThroughThreeByteItems) {
  std::vector<uint8_t> zeros(1198, 0);
  std::vector<uint8_t> block(backup_block_size);
  BlockWriter b;
  block_start(b, block.data(), block.size());
  int stored = 0;
  while (!block_is_full_for(b, 1198)) {
    block_append(b, zeros.data(), 1198, false);
    ++stored;
  }
  // Each zero record takes five bytes, two for the length and three of data, behind the two-byte
  // count. With a block of 20480 bytes the loop stops at 3856 records, since 2 + 5 * 3856 + 2 +
  // 1198 = 20482, so 19282 bytes are used.
  EXPECT_EQ(b.used, 2u + 5u * stored);
  std::vector<BlockItem> items;
  ASSERT_TRUE(decode_block(block.data(), block.size(), 1198, items));
  ASSERT_EQ(static_cast<int>(items.size()), stored);
  // The 0x55 fill makes the first expansion prove that all 1198 bytes are written, not just the
  // three that were stored.
  std::vector<uint8_t> back(1198, 0x55);
  for (const auto& it : items) {
    EXPECT_EQ(it.length, 3);
    expand_item(block.data(), it, back.data(), 1198);
    ASSERT_EQ(back, zeros);
  }
}

// TEICH.DAT: a second record joins only when 4 + L + 2 + 19052 stays below the block size.
TEST(SetFormat, LargeRecordPackingAtTheBoundary) {
  // After the first record 4 + L bytes are used. L = 1421 gives 4 + 1421 + 2 + 19052 = 20479, one
  // below the block size, so a second record joins; L = 1422 gives 20480 and the block counts as
  // full.
  struct Case {
    std::size_t first_length;
    bool second_joins;
  } cases[] = {{1420, true}, {1421, true}, {1422, false}, {19052, false}};
  for (const auto& c : cases) {
    auto r = record_with_last_nonzero(19052, c.first_length);
    std::vector<uint8_t> block(backup_block_size);
    BlockWriter b;
    block_start(b, block.data(), block.size());
    ASSERT_FALSE(block_is_full_for(b, 19052));  // an empty block takes any record
    block_append(b, r.data(), 19052, false);
    EXPECT_EQ(!block_is_full_for(b, 19052), c.second_joins) << c.first_length;
  }
}

// The filling rule looks at the record size, not at the short item that would be stored.
TEST(SetFormat, FillingComparesWithTheFullRecordSize) {
  std::vector<uint8_t> zeros(4902, 0);
  std::vector<uint8_t> block(backup_block_size);
  BlockWriter b;
  block_start(b, block.data(), block.size());
  int stored = 0;
  // After 3114 records the sum is 2 + 15570 + 2 + 4902 = 20476, so one more is taken; after 3115
  // it is 20481 and the loop ends. Counting the three stored bytes instead of 4902 would let 4095
  // records in.
  while (!block_is_full_for(b, 4902)) {
    block_append(b, zeros.data(), 4902, false);
    ++stored;
  }
  // 2 + 5k + 2 + 4902 >= 20480 first holds at k = 3115.
  EXPECT_EQ(stored, 3115);
}

// record_size is what the decoder is told about the records, separate from the bytes themselves.
// An item of five bytes that lies whole in the buffer is still refused when the record size is 4,
// because it would not fit the record it is expanded into.
struct DamagedBlock {
  const char* what;
  std::vector<uint8_t> bytes;
  std::size_t record_size;
};

TEST(SetFormat, DamagedBlocksAreRejectedWithinTheirBounds) {
  // Each buffer is exactly as long as the bytes that arrived, so a read past it is caught by the
  // sanitizer build.
  DamagedBlock cases[] = {
      {"nothing arrived", {}, 608},
      {"half a count", {0x00}, 608},
      {"count without items", {0x00, 0x01}, 608},
      {"length cut", {0x00, 0x01, 0x00}, 608},
      {"item runs past the end", {0x00, 0x01, 0x00, 0x05, 1, 2, 3}, 608},
      {"second item runs past the end", {0x00, 0x02, 0x00, 0x03, 1, 2, 3, 0x00, 0x04, 9, 9}, 608},
      {"item longer than the record", {0x00, 0x01, 0x00, 0x05, 1, 2, 3, 4, 5}, 4},
      {"huge count", {0xFF, 0xFF, 0x00, 0x03, 0, 0, 0}, 608},
  };
  // The first case passes a length of 0, where data() may be null, so not even the count may be
  // read. In the last case the count says 65535 but only one item is there: decoding has to stop
  // at the end of the buffer, whatever the count claims.
  for (const auto& c : cases) {
    std::vector<uint8_t> buf = c.bytes;
    std::vector<BlockItem> items;
    EXPECT_FALSE(decode_block(buf.data(), buf.size(), c.record_size, items)) << c.what;
  }
}

TEST(SetFormat, ShortBlockWithWholeItemsDecodes) {
  // Ends right behind the last item: the missing stale tail does not matter.
  std::vector<uint8_t> buf = {0x00, 0x02, 0x00, 0x03, 7, 0, 0, 0x00, 0x04, 1, 2, 3, 4};
  std::vector<BlockItem> items;
  ASSERT_TRUE(decode_block(buf.data(), buf.size(), 10, items));
  ASSERT_EQ(items.size(), 2u);
  // The offset points at the item's data, not at its length: 2 for the count, 2 + 3 for the first
  // item and 2 for the second length make 9.
  EXPECT_EQ(items[1].offset, 9u);
  EXPECT_EQ(items[1].length, 4);
  // A count of 0 is a valid block. The items vector still holds two entries from the call before,
  // so this also shows that decode_block empties it.
  std::vector<uint8_t> empty_block = {0x00, 0x00};
  EXPECT_TRUE(decode_block(empty_block.data(), empty_block.size(), 10, items));
  EXPECT_TRUE(items.empty());
}

// Writes the same entry for each file, with entries numbered from 1. The header keeps the count as
// given, but the entries stop at max_set_files: the buffer of 2408 bytes has room for 8 + 50 * 48,
// and a count of 255 would otherwise write far past it.
std::vector<uint8_t> directory_with(uint8_t count, uint16_t record_size, const std::string& path) {
  std::vector<uint8_t> d(2408, 0);
  for (int j = 1; j <= std::min<int>(count, max_set_files); ++j)
    put_directory_entry(d.data(), j, 1, record_size, 0, path);
  put_directory_header(d.data(), count, 0, 1);
  return d;
}

TEST(SetFormat, DirectoryWrittenAndReadBack) {
  // The 0xCC fill shows which bytes the two functions set themselves: the zeros checked at d[5],
  // e1[0] and e1[42] cannot be left over from the buffer.
  std::vector<uint8_t> d(2408, 0xCC);
  put_directory_entry(d.data(), 1, 2, 608, 0, "\\WTELMORD\\TMR\\STAMM.DAT");
  put_directory_entry(d.data(), 2, 0, 266, 1, "\\WTELMORD\\TMR\\ERRTEXT.DAT");
  put_directory_header(d.data(), 2, -7, 3);
  EXPECT_EQ(d[0], 2);
  EXPECT_EQ(get_i32le(d.data() + 1), -7);
  EXPECT_EQ(d[5], 0);
  EXPECT_EQ(get_u16le(d.data() + 6), 3);
  // The header takes 8 bytes and each entry 48, so entry 1 starts at byte 8 and entry 2 at byte
  // 56. Numbers in the directory are stored low byte first, unlike the count and lengths in a
  // block.
  const uint8_t* e1 = d.data() + 8;
  EXPECT_EQ(e1[0], 0);
  EXPECT_EQ(e1[1], 23);  // length of the path text
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e1 + 2), 23), "\\WTELMORD\\TMR\\STAMM.DAT");
  EXPECT_EQ(e1[42], 0);
  EXPECT_EQ(get_u16le(e1 + 44), 608);
  EXPECT_EQ(get_u16le(e1 + 46), 2);
  // The flags are byte 43 of an entry, read here from entry 2 because entry 1 has flags 0.
  EXPECT_EQ(d[8 + 48 + 43], 1);

  SetDirectory dir;
  ASSERT_TRUE(decode_set_directory(d.data(), backup_block_size, dir));
  ASSERT_EQ(dir.entries.size(), 2u);
  EXPECT_EQ(dir.progress_units, 3);
  EXPECT_EQ(dir.entries[1].path, "\\WTELMORD\\TMR\\ERRTEXT.DAT");
  EXPECT_EQ(dir.entries[1].record_size, 266);
  EXPECT_EQ(dir.entries[1].block_count, 0);
  EXPECT_EQ(dir.entries[1].flags, 1);
}

TEST(SetFormat, DirectoryPathIsCutToFortyCharacters) {
  std::vector<uint8_t> d(2408, 0);
  // The path text has bytes 2 to 41 of its entry. Uncut, 60 characters would run to byte 61, over
  // the record size at 44, the block count at 46 and the start of the next 48-byte entry.
  put_directory_entry(d.data(), 1, 0, 10, 0, std::string(60, 'A'));
  EXPECT_EQ(d[8 + 1], 40);
  EXPECT_EQ(d[8 + 42], 0);  // the cut text does not spill into the next field
}

TEST(SetFormat, DamagedDirectoriesAreRejected) {
  // The path is checked for each entry within the count, and repeated names are accepted, as the
  // fifty equal entries show. An empty set passes with record size 0 and no path because no entry
  // is written. The largest record is 20476, since the item count and the length need 4 of the
  // block's 20480 bytes.
  struct Case {
    const char* what;
    uint8_t count;
    uint16_t record_size;
    std::string path;
    bool accepted;
  } cases[] = {
      {"normal", 8, 608, "\\WTELMORD\\TMR\\STAMM.DAT", true},
      {"empty set", 0, 0, "", true},
      {"fifty files", 50, 608, "\\WTELMORD\\TMR\\STAMM.DAT", true},
      {"folder in other letter case", 1, 608, "\\wtelmord\\tmr\\stamm.dat", true},
      {"largest record", 1, 20476, "\\WTELMORD\\TMR\\X", true},
      {"51 files", 51, 608, "\\WTELMORD\\TMR\\STAMM.DAT", false},
      {"255 files", 255, 608, "\\WTELMORD\\TMR\\STAMM.DAT", false},
      {"record size 0", 1, 0, "\\WTELMORD\\TMR\\STAMM.DAT", false},
      {"record too large", 1, 20477, "\\WTELMORD\\TMR\\X", false},
      {"climbs up", 1, 608, "\\WTELMORD\\TMR\\..\\..\\etc", false},
      {"dot dot name", 1, 608, "\\WTELMORD\\TMR\\..", false},
      {"sub folder", 1, 608, "\\WTELMORD\\TMR\\SUB\\X.DAT", false},
      {"drive letter", 1, 608, "C:\\WTELMORD\\TMR\\STAMM.DAT", false},
      {"drive in the name", 1, 608, "\\WTELMORD\\TMR\\D:X", false},
      {"slash", 1, 608, "\\WTELMORD\\TMR\\a/b", false},
      {"other folder", 1, 608, "\\WINDOWS\\STAMM.DAT", false},
      {"no name", 1, 608, "\\WTELMORD\\TMR\\", false},
      {"control character", 1, 608, std::string("\\WTELMORD\\TMR\\A\0B", 17), false},
  };
  for (const auto& c : cases) {
    auto d = directory_with(c.count, c.record_size, c.path);
    SetDirectory dir;
    EXPECT_EQ(decode_set_directory(d.data(), backup_block_size, dir), c.accepted) << c.what;
  }
}

TEST(SetFormat, DirectoryIgnoresEntriesBehindTheCount) {
  auto d = directory_with(3, 608, "\\WTELMORD\\TMR\\A");
  put_directory_entry(d.data(), 3, 1, 0, 0, "..");  // damaged, but behind a count of 2
  // Only the count byte changes; the third entry, with record size 0 and a bad path, stays in the
  // buffer. If the decoder looked at it, the whole directory would be refused.
  d[0] = 2;
  SetDirectory dir;
  ASSERT_TRUE(decode_set_directory(d.data(), backup_block_size, dir));
  EXPECT_EQ(dir.entries.size(), 2u);
}

TEST(SetFormat, SetNames) {
  struct Case {
    int32_t number;
    const char* name;
  } cases[] = {{12, "TMR00012"}, {0, "TMR00000"}, {1, "TMR00001"}, {9999, "TMR09999"},
               {12345, "TMR12345"}};
  // The number is filled with zeros to five digits, so 12 becomes 00012 and 12345 just fits. With
  // TMR that makes eight characters.
  for (const auto& c : cases) EXPECT_EQ(make_set_name(c.number), c.name);
  EXPECT_EQ(data_file_name("TMR00012"), "TMR00012.001");
  EXPECT_EQ(directory_file_name("TMR00012"), "TMR00012.W01");
}

TEST(SetFormat, NumberingSkipsFromSet9999ToSet2) {
  SequenceRecord s;
  s.last_number = 9997;
  std::vector<int32_t> written;  // the number each backup names its set with
  for (int i = 0; i < 4; ++i) {
    // A set is named last_number + 1, and this has to be read before advance_sequence changes the
    // record. From 9997 the sets are 9998 and 9999; the second advance stores 1 instead of 9999,
    // so the next set is 2 and number 1 is left out.
    written.push_back(s.last_number + 1);
    advance_sequence(s, 0);
  }
  EXPECT_EQ(written, (std::vector<int32_t>{9998, 9999, 2, 3}));
  EXPECT_EQ(next_last_number(0), 1);
  EXPECT_EQ(next_last_number(9998), 1);
  // Only 9998 turns back to 1. A record that already holds 9999 simply counts on to 10000.
  EXPECT_EQ(next_last_number(9999), 10000);
}

TEST(SetFormat, SequenceRecordLayoutAndStampShift) {
  uint8_t raw[sequence_record_size];
  // Each byte holds its own index, so a decoded value shows where it was read: 0x17161514 comes
  // from bytes 20 to 23, the last of the five stamps, low byte first.
  for (int i = 0; i < sequence_record_size; ++i) raw[i] = static_cast<uint8_t>(i);
  SequenceRecord s = decode_sequence(raw);
  EXPECT_EQ(s.last_number, 0x03020100);
  EXPECT_EQ(s.stamps[4], 0x17161514);
  s = SequenceRecord{5, {1, 2, 3, 4, 5}};
  // The stamps work as a queue: the oldest, 1, drops out at the front, the others move up one
  // place and 9 goes in at the end, while last_number goes from 5 to 6.
  advance_sequence(s, 9);
  EXPECT_EQ(s.last_number, 6);
  EXPECT_EQ(s.stamps, (std::array<int32_t, 5>{2, 3, 4, 5, 9}));
  uint8_t out[sequence_record_size];
  encode_sequence(s, out);
  EXPECT_EQ(get_i32le(out), 6);
  EXPECT_EQ(get_i32le(out + 4), 2);
  EXPECT_EQ(get_i32le(out + 20), 9);
}

}  // namespace

// The number for a damaged sequence record: never a set that is there while a number is free;
// with every number taken, the oldest set. Sets are (number, date).
TEST(SetFormat, NumberAfterTheNewestSetNeverReplacesWhileANumberIsFree) {
  std::vector<DatedSet> all;
  // Every number from 1 to 9999 is taken and dates rise with the numbers, so set 1 is the oldest
  // and 9999 the newest. Cases built from this list therefore start their search after 9999, that
  // is at 2.
  for (int32_t n = 1; n <= 9999; ++n) all.push_back(DatedSet{n, 1000 + n});
  // Frees the given numbers by leaving their sets out. With 4711 missing, the search from 2 passes
  // the taken numbers until it gets there; with 1 missing, it has to go all the way round.
  auto without = [&all](std::initializer_list<int32_t> free) {
    std::vector<DatedSet> sets;
    for (const DatedSet& s : all)
      if (std::find(free.begin(), free.end(), s.number) == free.end()) sets.push_back(s);
    return sets;
  };
  auto dated = [&all](int32_t number, int64_t stamp) {
    std::vector<DatedSet> sets = all;
    // Set n stands at index n - 1, because the list was filled in order from 1. The stamp 5 given
    // to set 6000 is below 1001, the lowest in the list, and so makes it the oldest.
    sets[static_cast<std::size_t>(number - 1)].stamp = stamp;
    return sets;
  };
  std::vector<DatedSet> same_date = all;
  // Equal dates are settled by number, in opposite directions: the highest number counts as the
  // newest when looking for a free one, the lowest as the oldest when the folder is full.
  for (DatedSet& s : same_date) s.stamp = 7;
  const struct {
    const char* what;
    std::vector<DatedSet> sets;
    int32_t number;
  } cases[] = {
      {"empty folder", {}, 1},
      {"only the demonstration set", {{0, 500}}, 1},
      {"after the newest, not the highest", {{1, 10}, {2, 30}, {9999, 20}}, 3},
      {"one date: the highest number is the newest", {{1, 10}, {2, 10}, {9999, 10}}, 3},
      {"after 9999 comes 2", {{9999, 10}}, 2},
      {"numbers out of range passed over", {{0, 90}, {12000, 99}, {4, 10}}, 5},
      {"the only free number", without({4711}), 4711},
      {"1 free last", without({1}), 1},
      {"full: the oldest by date", all, 1},
      {"full: a set dated earlier than all", dated(6000, 5), 6000},
      {"full, one date: the lowest number", same_date, 1},
  };
  // For the full lists the result is the number of an existing set, the one the next backup would
  // replace; in the other cases it is a number no set in the list has.
  for (const auto& c : cases) EXPECT_EQ(number_after_newest_set(c.sets), c.number) << c.what;
}
