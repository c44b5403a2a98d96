// Field access to list descriptions and row records.
#include "viewer/list_layout.h"

#include "runtime/bytes.h"
#include "runtime/viewer_state.h"

// Reads and writes list descriptions and row records as plain bytes at the fixed offsets of
// list_layout.h, independent of how a compiler would lay out a struct. current_list picks the
// description for list_level; the accessors take it or a row record and pass the field's address
// to the helpers of runtime/bytes.h. Setters change only the bytes in memory, so writing a record
// to its file is left to the caller.
ListDescription& current_list() {
  ViewerState& v = viewer_state();
  // list_table has 100 entries; a level outside 1..100 must never index past them.
  int level = v.list_level;
  if (level < 1) level = 1;
  if (level > max_lists) level = max_lists;
  // Levels count from 1 and the table from 0: level 1 is list_table[0], and a level of 0 ends up
  // there too.
  return v.list_table[level - 1];
}

// A text takes one byte more than its limit: 40 characters from offset 0 put row_count at 41.
std::string row_file_name(const ListDescription& d) { return get_text(&d[list_field::row_file_name], 40); }
uint16_t row_count(const ListDescription& d) { return get_u16le(&d[list_field::row_count]); }
void set_row_count(ListDescription& d, uint16_t n) { put_u16le(&d[list_field::row_count], n); }
uint16_t current_row(const ListDescription& d) { return get_u16le(&d[list_field::current_row]); }
void set_current_row(ListDescription& d, uint16_t row) { put_u16le(&d[list_field::current_row], row); }

// j = 1 is byte 47 and j = 22 byte 68; j is not checked, and 23 would already read the first
// column width.
uint8_t separator_pos(const ListDescription& d, int j) { return d[list_field::separator_pos + j - 1]; }
uint8_t column_width(const ListDescription& d, int j) { return d[list_field::column_width + j - 1]; }
uint8_t column_count(const ListDescription& d) { return d[list_field::column_count]; }
uint8_t line_width(const ListDescription& d) { return d[list_field::line_width]; }
std::string header_line(const ListDescription& d) { return get_text(&d[list_field::header_line], row_text_size); }

std::string font_code(const ListRow& r) { return get_text(&r[row_field::font_code], 1); }
std::string back_code(const ListRow& r) { return get_text(&r[row_field::back_code], 1); }
// Any nonzero byte counts as on, while the setters store just 1 or 0.
bool struck_out(const ListRow& r) { return r[row_field::struck_out] != 0; }
bool italic(const ListRow& r) { return r[row_field::italic] != 0; }
int32_t row_key(const ListRow& r) { return get_i32le(&r[row_field::row_key]); }
void set_row_key(ListRow& r, int32_t key) { put_i32le(&r[row_field::row_key], key); }
void set_font_code(ListRow& r, const std::string& code) { put_text(&r[row_field::font_code], 1, code); }
void set_back_code(ListRow& r, const std::string& code) { put_text(&r[row_field::back_code], 1, code); }
void set_struck_out(ListRow& r, bool on) { r[row_field::struck_out] = on ? 1 : 0; }
void set_italic(ListRow& r, bool on) { r[row_field::italic] = on ? 1 : 0; }
std::string row_text(const ListRow& r) { return get_text(&r[row_field::row_text], row_text_size); }
void set_row_text(ListRow& r, const std::string& text) { put_text(&r[row_field::row_text], row_text_size, text); }
