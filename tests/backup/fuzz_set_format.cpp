// libFuzzer target: any bytes as a backup set (the first 2,408 bytes the directory, the rest the
// data file). Decoding never reads or writes out of bounds, an accepted directory only names
// plain files of the data folder, decoded items lie inside the bytes that arrived, and a record
// stored by the writer comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backup/set_format.h"
#include "runtime/constants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> directory(2408, 0);
  std::memcpy(directory.data(), data, size < directory.size() ? size : directory.size());
  SetDirectory dir;
  if (decode_set_directory(directory.data(), backup_block_size, dir)) {
    if (dir.entries.size() > max_set_files) std::abort();
    for (const auto& e : dir.entries) {
      const std::string name = plain_data_file_name(e.path);
      if (name.empty() || name == ".." || name.find('\\') != std::string::npos ||
          name.find(':') != std::string::npos)
        std::abort();
      if (e.record_size == 0 || e.record_size + 4u > backup_block_size) std::abort();
    }
  }

  // The data part, block by block, each in a buffer exactly as long as what "arrived".
  const std::size_t rest = size > 2408 ? size - 2408 : 0;
  const uint16_t record_size = size > 0 ? static_cast<uint16_t>(1 + data[0] * 80) : 1;
  std::vector<BlockItem> items;
  for (std::size_t at = 0; at < rest; at += backup_block_size) {
    const std::size_t valid = rest - at < backup_block_size ? rest - at : backup_block_size;
    std::vector<uint8_t> block(data + 2408 + at, data + 2408 + at + valid);
    if (!decode_block(block.data(), block.size(), record_size, items)) continue;
    std::vector<uint8_t> record(record_size);
    for (const auto& item : items) {
      if (item.offset + item.length > valid) std::abort();
      expand_item(block.data(), item, record.data(), record.size());
    }
  }

  // Writer and reader agree on any record content.
  if (size >= 1) {
    const std::size_t rs = size > 19052 ? 19052 : size;
    std::vector<uint8_t> block(backup_block_size);
    BlockWriter w;
    block_start(w, block.data(), block.size());
    block_append(w, data, rs, false);
    std::vector<BlockItem> back;
    if (!decode_block(block.data(), block.size(), rs, back) || back.size() != 1) std::abort();
    std::vector<uint8_t> record(rs);
    expand_item(block.data(), back[0], record.data(), rs);
    if (std::memcmp(record.data(), data, rs) != 0) std::abort();
  }
  return 0;
}
