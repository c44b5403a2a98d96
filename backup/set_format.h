// The backup set on disk: the directory file (.W01), the blocks of the data file (.001), the
// sequence file and the set names. Pure functions over byte buffers; the engines, the set choice
// and the medium maker do the file access. Sets arrive on removable media, so every decoder
// checks its bounds and reports a damaged set instead of reading or writing past a buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int max_set_files = 50;
constexpr int directory_entry_size = 48;
constexpr int directory_header_size = 8;
constexpr int sequence_record_size = 24;
constexpr int short_first_length = 14;
constexpr int min_item_length = 3;

// Offsets in the directory record and in one of its entries.
namespace set_field {
constexpr int file_count = 0;
constexpr int stamp = 1;
constexpr int progress_units = 6;
constexpr int entry_path = 1;         // text[40]
constexpr int entry_flags = 43;
constexpr int entry_record_size = 44;
constexpr int entry_block_count = 46;
}  // namespace set_field
constexpr int entry_path_length = 40;

static_assert(directory_header_size + max_set_files * directory_entry_size == 2408);

// ---- Names and the sequence file ----

// "TMR" and the number in five digits: 12 gives TMR00012; at most 8 characters are kept.
std::string make_set_name(int32_t number);
std::string data_file_name(const std::string& set_name);       // base + ".001"
std::string directory_file_name(const std::string& set_name);  // base + ".W01"

struct SequenceRecord {
  int32_t last_number = 0;
  std::array<int32_t, 5> stamps{};  // oldest first
};
SequenceRecord decode_sequence(const uint8_t* record);
void encode_sequence(const SequenceRecord& s, uint8_t* record);
// Whether a stored last number gives the next set a number of the program's range, 1 to 9999
// (the last number 0 to 9998); set 0 is the demonstration set, which no backup may replace. Any
// other number marks a damaged record: its successors would overflow or be cut to one
// eight-character name, or carry a sign.
bool sequence_number_usable(int32_t last_number);
// The number stored after a set was written: last + 1, but 9998 is followed by 1.
int32_t next_last_number(int32_t last_number);
// Stamps move down one place, the new stamp comes last, the number goes on.
void advance_sequence(SequenceRecord& s, int32_t stamp);

// A set in a backup folder: its number and its date (the time of its data file).
struct DatedSet {
  int32_t number = 0;
  int64_t stamp = 0;
};
// The set a backup writes when the sequence record is damaged: the first free number after the
// newest set (by date; of sets of one date the highest number), counted on as the numbering runs
// (9999 is followed by 2; 1, used only on the first round, comes last), so that no set is
// replaced while a number is free. A folder that holds every number gives the oldest set's.
// Numbers outside 1..9999 are no part of the numbering and are passed over.
int32_t number_after_newest_set(const std::vector<DatedSet>& sets);

// ---- Directory file ----

struct SetEntry {
  std::string path;        // "\WTELMORD\TMR\STAMM.DAT"
  uint8_t flags = 0;
  uint16_t record_size = 0;
  uint16_t block_count = 0;
};

struct SetDirectory {
  uint8_t file_count = 0;
  int32_t stamp = 0;
  uint16_t progress_units = 0;
  std::vector<SetEntry> entries;  // file_count of them
};

// Fills entry `index` (1..50); the path is cut to 40 characters.
void put_directory_entry(uint8_t* directory, int index, uint16_t block_count, uint16_t record_size,
                         uint8_t flags, std::string_view path);
void put_directory_header(uint8_t* directory, uint8_t file_count, int32_t stamp,
                          uint16_t progress_units);

// The file name behind `data_dir` when `path` is data_dir followed by a plain file name (no
// folder, no drive, no "..", letter case of the folder ignored); empty otherwise.
std::string plain_data_file_name(std::string_view path);

// Reads and checks a directory record. False (damaged) for a file_count above 50, an entry with
// record size 0 or above block_size - 4, or a path that is not data_dir + a plain file name.
bool decode_set_directory(const uint8_t* directory, uint16_t block_size, SetDirectory& out);

// ---- Records and blocks ----

// Stored length of a record: the position of its last non-zero byte, at least 3; exactly 14 for
// a short first record (when the record has at least 14 bytes).
uint16_t item_length(const uint8_t* record, std::size_t record_size, bool short_first);

// A block being filled by the writer. `data` is block_size bytes of the caller's buffer.
struct BlockWriter {
  uint8_t* data = nullptr;
  std::size_t block_size = 0;
  std::size_t used = 0;
  uint16_t count = 0;
};
// Clears the whole block and starts it empty (only the count).
void block_start(BlockWriter& b, uint8_t* data, std::size_t block_size);
// The block must be written before a record of `record_size` bytes may join it. The rule
// compares with the full record size, not with the stored length, so a record never splits.
bool block_is_full_for(const BlockWriter& b, std::size_t record_size);
// Appends one record item (length first, big-endian) and counts it in the block header.
void block_append(BlockWriter& b, const uint8_t* record, std::size_t record_size,
                  bool short_first);

// One decoded item: where its bytes lie in the block and how many there are.
struct BlockItem {
  std::size_t offset = 0;
  uint16_t length = 0;
};
// Decodes a block of which only the first `valid` bytes arrived (block_size for a whole block).
// False (damaged) when the count or an item reaches past `valid`, or an item is longer than
// `record_size` (than the minimum item of 3 for smaller records). On success `items` holds
// every item in order.
bool decode_block(const uint8_t* block, std::size_t valid, std::size_t record_size,
                  std::vector<BlockItem>& items);
// Record `item` of a decoded block, zero-padded to record_size bytes into `record`.
void expand_item(const uint8_t* block, const BlockItem& item, uint8_t* record,
                 std::size_t record_size);

// ---- The rules of a restore, shared by the restore engine and the medium maker ----

// The mark before a data file's name that makes the name of its temporary file in a restore.
constexpr char restore_temp_mark = '~';

// Why the entries of a set cannot be restored side by side, or empty: a name that begins with the
// temporary mark (it could meet another entry's temporary file), two entries naming one file
// (letter case ignored, as paths on the drives are matched), a master file of another record
// size than the master record's.
std::string set_names_problem(const SetDirectory& dir);
// Why an entry that decoded into `records` records cannot be restored, or empty: the master file
// must come back with at least one whole record.
std::string entry_records_problem(const SetEntry& entry, int64_t records);
// Decodes a whole set as the restore does, without writing anything: the names, then every block
// of every entry in order; `read_block` fills a block and returns the bytes that arrived (fewer
// at the end of the data file). Empty or why the restore would fail; `records` receives each
// entry's record count.
std::string check_set(const SetDirectory& dir, const std::function<std::size_t(uint8_t* block)>& read_block,
                      std::vector<int64_t>& records);
