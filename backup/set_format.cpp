// Encoding and decoding of backup sets.
#include "backup/set_format.h"

#include <algorithm>
#include <cstring>

#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/master_record.h"
#include "runtime/text.h"

// Converts set numbers, the sequence record, the directory record and record blocks to bytes and
// back, keeping no state between calls. A writer calls block_start, then asks block_is_full_for
// before block_append, which checks no room itself. A reader runs decode_set_directory,
// decode_block and expand_item in that order, and later steps rely on what earlier ones refused.
// check_set follows the reading path over a whole set, without expanding records, and stops at the
// first problem.
std::string make_set_name(int32_t number) {
  std::string name = std::string(short_name) + std::to_string(number);
  while (name.size() < 8) name.insert(short_name.size(), "0");
  return name.substr(0, 8);
}

std::string data_file_name(const std::string& set_name) { return set_name + ".001"; }
std::string directory_file_name(const std::string& set_name) { return set_name + ".W01"; }

SequenceRecord decode_sequence(const uint8_t* record) {
  SequenceRecord s;
  s.last_number = get_i32le(record);
  // Stamp i lies at byte 4 + 4 * i, behind the number, so the fifth one fills bytes 20 to 23 of
  // the 24-byte record.
  for (int i = 0; i < 5; ++i) s.stamps[i] = get_i32le(record + 4 + 4 * i);
  return s;
}

void encode_sequence(const SequenceRecord& s, uint8_t* record) {
  put_i32le(record, s.last_number);
  for (int i = 0; i < 5; ++i) put_i32le(record + 4 + 4 * i, s.stamps[i]);
}

bool sequence_number_usable(int32_t last_number) {
  return last_number >= 0 && last_number <= 9998;
}

// The set just written has the number last_number + 1, so 9998 means set 9999. Storing 1 makes the
// following set number 2; a stored 9999 would fail sequence_number_usable.
int32_t next_last_number(int32_t last_number) {
  return last_number == 9998 ? 1 : last_number + 1;
}

void advance_sequence(SequenceRecord& s, int32_t stamp) {
  // Going upwards reads each stamp before it is overwritten: 1 2 3 4 5 with a new 6 becomes 2 3 4
  // 5 6.
  for (int i = 0; i < 4; ++i) s.stamps[i] = s.stamps[i + 1];
  s.stamps[4] = stamp;
  s.last_number = next_last_number(s.last_number);
}

int32_t number_after_newest_set(const std::vector<DatedSet>& sets) {
  constexpr int32_t highest = 9999;
  std::vector<bool> taken(highest + 1, false);
  const DatedSet* newest = nullptr;
  const DatedSet* oldest = nullptr;
  for (const DatedSet& s : sets) {
    // The numbers index `taken` directly, so this test must come before the access below.
    if (s.number < 1 || s.number > highest) continue;
    taken[static_cast<std::size_t>(s.number)] = true;
    if (newest == nullptr || s.stamp > newest->stamp ||
        (s.stamp == newest->stamp && s.number > newest->number))
      newest = &s;
    // Equal dates go to the lower number here and to the higher one above: of sets 3 and 4 with
    // one date, 4 is the newest and 3 the oldest.
    if (oldest == nullptr || s.stamp < oldest->stamp ||
        (s.stamp == oldest->stamp && s.number < oldest->number))
      oldest = &s;
  }
  if (newest == nullptr) return 1;
  int32_t n = newest->number;
  // Wherever it starts, the walk covers 2 to 9999 and never lands on 1, which is therefore looked
  // at after the loop. With 9999 newest and 2 and 3 taken, n runs 2, 3, 4 and 4 is returned.
  for (int32_t step = 1; step < highest; ++step) {
    n = n >= highest ? 2 : n + 1;
    if (!taken[static_cast<std::size_t>(n)]) return n;
  }
  return taken[1] ? oldest->number : 1;
}

void put_directory_entry(uint8_t* directory, int index, uint16_t block_count, uint16_t record_size,
                         uint8_t flags, std::string_view path) {
  // The index counts from 1: entry 1 starts at byte 8, entry 2 at byte 56. It is not checked here.
  uint8_t* e = directory + directory_header_size + directory_entry_size * (index - 1);
  std::memset(e, 0, directory_entry_size);
  put_text(e + set_field::entry_path, entry_path_length, path);
  e[set_field::entry_flags] = flags;
  put_u16le(e + set_field::entry_record_size, record_size);
  put_u16le(e + set_field::entry_block_count, block_count);
}

void put_directory_header(uint8_t* directory, uint8_t file_count, int32_t stamp,
                          uint16_t progress_units) {
  directory[set_field::file_count] = file_count;
  put_i32le(directory + set_field::stamp, stamp);
  directory[5] = 0;
  put_u16le(directory + set_field::progress_units, progress_units);
}

std::string plain_data_file_name(std::string_view path) {
  // Also keeps both substr calls below within the path.
  if (path.size() <= data_dir.size()) return {};
  if (upper_ascii(path.substr(0, data_dir.size())) != upper_ascii(data_dir)) return {};
  std::string_view name = path.substr(data_dir.size());
  if (name == "." || name == "..") return {};
  for (char c : name) {
    // Through a signed char, letters above 0x7F would be negative and count as control characters.
    auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || c == ':' || u < 0x20) return {};
  }
  return std::string(name);
}

bool decode_set_directory(const uint8_t* directory, uint16_t block_size, SetDirectory& out) {
  // After a false return `out` may hold the entries read before the bad one, so it counts only on
  // true.
  out = SetDirectory{};
  uint8_t n = directory[set_field::file_count];
  if (n > max_set_files) return false;
  out.file_count = n;
  out.stamp = get_i32le(directory + set_field::stamp);
  out.progress_units = get_u16le(directory + set_field::progress_units);
  for (int j = 1; j <= n; ++j) {
    const uint8_t* e = directory + directory_header_size + directory_entry_size * (j - 1);
    SetEntry entry;
    entry.path = get_text(e + set_field::entry_path, entry_path_length);
    entry.flags = e[set_field::entry_flags];
    entry.record_size = get_u16le(e + set_field::entry_record_size);
    entry.block_count = get_u16le(e + set_field::entry_block_count);
    // The 4 bytes are the block's count and one item's length, so a full record fits beside them.
    // The sum is an int and cannot wrap at 65535.
    if (entry.record_size == 0 || entry.record_size + 4 > block_size) return false;
    if (plain_data_file_name(entry.path).empty()) return false;
    out.entries.push_back(std::move(entry));
  }
  return true;
}

uint16_t item_length(const uint8_t* record, std::size_t record_size, bool short_first) {
  // The bytes are not looked at: whatever lies behind byte 14 is left out and expand_item gives
  // zeros there.
  if (short_first && record_size >= short_first_length) return short_first_length;
  // `last` moves down to just behind the last non-zero byte. For 200 bytes with the last one at
  // index 9, the first loop stops at 72, the second at 16 and the third at 10.
  std::size_t last = record_size;
  // Zero tails are long: passed over 64 bytes at a time, then a word at a time. One test per
  // 64 bytes also keeps the fuzzing build's comparison tracing cheap.
  for (uint64_t w[8]; last >= sizeof w; last -= sizeof w) {
    std::memcpy(w, record + last - sizeof w, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0) break;
  }
  for (uint64_t word; last >= 8; last -= 8) {
    std::memcpy(&word, record + last - 8, 8);
    if (word != 0) break;
  }
  while (last > 0 && record[last - 1] == 0) --last;
  return static_cast<uint16_t>(std::max<std::size_t>(last, min_item_length));
}

void block_start(BlockWriter& b, uint8_t* data, std::size_t block_size) {
  b.data = data;
  b.block_size = block_size;
  std::memset(data, 0, block_size);
  b.used = 2;
  b.count = 0;
}

// An exact fit already counts as full: with 100-byte blocks and 20-byte records, used 78 gives 100
// and is full, while 77 gives 99 and takes one more.
bool block_is_full_for(const BlockWriter& b, std::size_t record_size) {
  // A record below the minimum item length still takes a minimum item.
  return b.used + 2 + std::max<std::size_t>(record_size, min_item_length) >= b.block_size;
}

void block_append(BlockWriter& b, const uint8_t* record, std::size_t record_size,
                  bool short_first) {
  uint16_t length = item_length(record, record_size, short_first);
  uint8_t* p = b.data + b.used;
  put_u16be(p, length);
  // A record shorter than the minimum item keeps zeros behind its end.
  std::size_t copied = std::min<std::size_t>(length, record_size);
  std::memcpy(p + 2, record, copied);
  std::memset(p + 2 + copied, 0, length - copied);
  b.used += 2 + length;
  ++b.count;
  // Rewritten after every append, so the block can be written out at any moment.
  put_u16be(b.data, b.count);
}

bool decode_block(const uint8_t* block, std::size_t valid, std::size_t record_size,
                  std::vector<BlockItem>& items) {
  items.clear();
  if (valid < 2) return false;
  uint16_t count = get_u16be(block);
  std::size_t pos = 2;
  for (uint16_t i = 0; i < count; ++i) {
    // `pos` never passes `valid`, so the unsigned subtractions here and below cannot wrap.
    if (valid - pos < 2) return false;
    uint16_t length = get_u16be(block + pos);
    if (length > std::max<std::size_t>(record_size, min_item_length)) return false;
    if (valid - pos - 2 < length) return false;
    items.push_back(BlockItem{pos + 2, length});
    pos += 2 + length;
  }
  return true;
}

void expand_item(const uint8_t* block, const BlockItem& item, uint8_t* record,
                 std::size_t record_size) {
  std::memset(record, 0, record_size);
  // A 2-byte record is stored as a 3-byte item; without the minimum its last byte would land
  // behind the record.
  std::memcpy(record, block + item.offset, std::min<std::size_t>(item.length, record_size));
}

namespace {

bool is_master_entry(const SetEntry& entry) {
  return upper_ascii(plain_data_file_name(entry.path)) == master_file_name;
}

}  // namespace

std::string set_names_problem(const SetDirectory& dir) {
  std::vector<std::string> seen;
  for (const auto& e : dir.entries) {
    const std::string name = plain_data_file_name(e.path);
    // front() needs a name that is not empty, which holds for entries that passed
    // decode_set_directory.
    if (name.front() == restore_temp_mark) return name + ": a name beginning with " + restore_temp_mark;
    const std::string upper = upper_ascii(name);
    if (std::find(seen.begin(), seen.end(), upper) != seen.end()) return name + ": named twice";
    seen.push_back(upper);
    if (is_master_entry(e) && e.record_size != master_record_size)
      return name + ": record size " + std::to_string(e.record_size) + ", not " +
             std::to_string(master_record_size);
  }
  return {};
}

std::string entry_records_problem(const SetEntry& entry, int64_t records) {
  if (is_master_entry(entry) && records == 0) return plain_data_file_name(entry.path) + ": no record";
  return {};
}

std::string check_set(const SetDirectory& dir, const std::function<std::size_t(uint8_t* block)>& read_block,
                      std::vector<int64_t>& records) {
  records.clear();
  if (std::string why = set_names_problem(dir); !why.empty()) return why;
  // read_block is told no size, so the buffer has the largest one and the callback must stay
  // within it.
  std::vector<uint8_t> block(max_block_size);
  std::vector<BlockItem> items;
  for (const auto& e : dir.entries) {
    int64_t count = 0;
    for (uint16_t k = 0; k < e.block_count; ++k) {
      // No position is passed: each call must deliver the next block of the data file, in
      // directory order.
      const std::size_t valid = read_block(block.data());
      if (!decode_block(block.data(), valid, e.record_size, items))
        return e.path + ": block " + std::to_string(k + 1) +
               (valid < backup_block_size ? " cut short" : " does not decode");
      count += static_cast<int64_t>(items.size());
    }
    // Added before the check, so a master file without records still leaves its 0 in `records`.
    records.push_back(count);
    if (std::string why = entry_records_problem(e, count); !why.empty()) return why;
  }
  return {};
}
