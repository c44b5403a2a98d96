// The compiled-in configuration: folder and file names, product names, the data-file table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view short_name = "TMR";
// Root-relative folders: the installation, its data and message catalogue, and the backups.
constexpr std::string_view install_dir = "\\WTELMORD";
constexpr std::string_view data_dir = "\\WTELMORD\\TMR\\";
// The data folder as folders are made: without the closing backslash.
constexpr std::string_view data_folder = data_dir.substr(0, data_dir.size() - 1);
constexpr std::string_view catalogue_dir = "\\WTELMORD\\TDB";
constexpr std::string_view catalogue_path = "\\WTELMORD\\TDB\\text.txt";
constexpr std::string_view backup_dir = "\\WSICH-TELMORD";
constexpr std::string_view sequence_path = "\\WTELMORD\\ss.dat";
static_assert(data_dir.starts_with(install_dir) && catalogue_dir.starts_with(install_dir) &&
              catalogue_path.starts_with(catalogue_dir) && sequence_path.starts_with(install_dir));
constexpr std::string_view product_name = "TELMOR";
constexpr std::string_view empty_name = "";
constexpr uint16_t backup_block_size = 20480;

// The largest block the set format can describe, and the size of the engines' buffers.
constexpr uint16_t max_block_size = 64512;

struct DataFileEntry {
  std::string_view file_name;  // empty: free entry
  uint16_t record_size;
  uint8_t short_first_record;
  uint8_t required;
};

constexpr int data_file_table_size = 50;

constexpr std::array<DataFileEntry, data_file_table_size> data_file_table = {{
    {"STAMM.DAT", 608, 0, 1},
    {"TEICH.DAT", 19052, 0, 1},
    {"HALLE.DAT", 4042, 0, 1},
    {"BRUT.DAT", 1682, 0, 1},
    {"FUTTER.DAT", 4902, 0, 1},
    {"KALK.DAT", 2942, 0, 1},
    {"PP.DAT", 1198, 0, 1},
    {"ERRTEXT.DAT", 266, 0, 0},
}};

// The master file: the table's first entry, spelled as the table spells it.
constexpr std::string_view master_file_name = data_file_table[0].file_name;

// Root-relative path of a data file: data_dir + name.
inline std::string data_file_path(std::string_view name) {
  return std::string(data_dir) + std::string(name);
}

static_assert(backup_block_size <= max_block_size);
