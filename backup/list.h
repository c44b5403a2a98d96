// The list routines: build a list for the table viewer and show it. Lists nest: list_open takes
// the next of the 100 descriptions of list_table and creates its row file <data_drive>\WTELMORD\bbb<n>
// as list_file; list_close returns to the enclosing list.
//
// Building a list:
//   list_open(width, positions, title);
//   for each row: list_new_row(); list_put(...) ...; set_row_key(v.list_row, key);
//                 platform::write_record(v.list_file, v.list_row.data()); check_io(<step>);
//   (v is viewer_state())
//   list_show(...);   // row_chosen and list_row tell the choice
//   list_close();
// Field access to the description and the row: viewer/list_layout.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Separator positions within a row text (from 1); the first 0 ends them.
using SeparatorPositions = std::array<uint8_t, 22>;

void list_open(uint8_t line_width, const SeparatorPositions& separators, const std::string& title);
// Starts the next row in list_row: blanks with code 179 at the separators, font "1", back "4".
void list_new_row();
// Overwrites the row text from `position` (from 1) with `text`, tabs expanded.
void list_put(uint8_t position, const std::string& text);
// Tabs become blanks up to the next position 8m + 1; never longer than 164 characters.
void expand_tabs(std::string& text);
// Shows the current list in the table viewer; a list without rows gets a plain message box.
// db_flag is part of the routine's interface; no list of this system shows the database button.
void list_show(uint16_t help_topic, bool pick_mode, bool print_allowed, bool grid_lines,
               bool db_flag);
void list_close();
