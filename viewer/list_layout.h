// Field access to a list description of list_table (259 bytes) and to the row record list_row
// (177 bytes). Lists are built by the list routines (backup/list.h) and shown by the table viewer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/viewer_state.h"

using ListDescription = std::array<uint8_t, list_description_size>;
using ListRow = std::array<uint8_t, list_row_size>;

constexpr int max_columns = 22;
constexpr int row_text_size = 164;
constexpr char column_separator = '\xB3';  // character code 179, drawn between columns

// Offsets of a list description.
namespace list_field {
constexpr int row_file_name = 0;  // text[40]
constexpr int row_count = 41;     // u16
constexpr int opened = 43;        // u16, 1 once opened; not read
constexpr int current_row = 45;   // u16
constexpr int separator_pos = 47; // 22 bytes
constexpr int column_width = 69;  // 22 bytes
constexpr int column_count = 91;
constexpr int line_width = 92;
constexpr int header_line = 94;   // text[164]
}  // namespace list_field

// Offsets of a row record.
namespace row_field {
constexpr int font_code = 0;   // text[1]
constexpr int back_code = 2;   // text[1]
constexpr int struck_out = 4;
constexpr int italic = 5;
constexpr int row_key = 6;     // i32
constexpr int spare = 10;      // u16, 0 for every new row
constexpr int row_text = 12;   // text[164]
}  // namespace row_field

static_assert(list_field::header_line + 1 + row_text_size == list_description_size);
static_assert(row_field::row_text + 1 + row_text_size == list_row_size);

// The description of list_level (1 to 100). Only valid while list_level is in that range.
ListDescription& current_list();

std::string row_file_name(const ListDescription& d);
uint16_t row_count(const ListDescription& d);
void set_row_count(ListDescription& d, uint16_t n);
uint16_t current_row(const ListDescription& d);
void set_current_row(ListDescription& d, uint16_t row);
// j from 1 to 22.
uint8_t separator_pos(const ListDescription& d, int j);
uint8_t column_width(const ListDescription& d, int j);
uint8_t column_count(const ListDescription& d);
uint8_t line_width(const ListDescription& d);
std::string header_line(const ListDescription& d);

std::string font_code(const ListRow& r);
std::string back_code(const ListRow& r);
bool struck_out(const ListRow& r);
bool italic(const ListRow& r);
int32_t row_key(const ListRow& r);
void set_row_key(ListRow& r, int32_t key);
void set_font_code(ListRow& r, const std::string& code);
void set_back_code(ListRow& r, const std::string& code);
void set_struck_out(ListRow& r, bool on);
void set_italic(ListRow& r, bool on);
std::string row_text(const ListRow& r);
void set_row_text(ListRow& r, const std::string& text);
