// Layout of the master record: record 0 of \WTELMORD\TMR\stamm.dat, kept in memory as master_rec.
// Header-only accessors over the byte buffer; every byte not named here is opaque.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/bytes.h"

constexpr std::size_t master_record_size = 608;
using MasterRecord = std::array<uint8_t, master_record_size>;

namespace master_offset {
constexpr std::size_t error_kind = 7;        // byte: 2 fatal I/O error, 4 reported error
constexpr std::size_t error_io_code = 10;    // unsigned 16-bit
constexpr std::size_t backup_drive = 130;    // one character
constexpr std::size_t data_version = 134;    // text[4]
constexpr std::size_t tones_on = 140;        // boolean byte
constexpr std::size_t error_step = 197;      // signed 32-bit
constexpr std::size_t backup_note_on = 208;  // boolean byte
}  // namespace master_offset
constexpr std::size_t data_version_length = 4;

inline uint8_t get_error_kind(const MasterRecord& m) { return m[master_offset::error_kind]; }
inline void set_error_kind(MasterRecord& m, uint8_t kind) { m[master_offset::error_kind] = kind; }

inline uint16_t get_error_io_code(const MasterRecord& m) {
  return get_u16le(m.data() + master_offset::error_io_code);
}
inline void set_error_io_code(MasterRecord& m, uint16_t code) {
  put_u16le(m.data() + master_offset::error_io_code, code);
}

inline char get_backup_drive(const MasterRecord& m) {
  return static_cast<char>(m[master_offset::backup_drive]);
}
inline void set_backup_drive(MasterRecord& m, char letter) {
  m[master_offset::backup_drive] = static_cast<uint8_t>(letter);
}

// The data version as Windows-1252 bytes; a length byte above 4 reads as 4.
inline std::string get_data_version(const MasterRecord& m) {
  return get_text(m.data() + master_offset::data_version, data_version_length);
}
// Cut at 4 characters; bytes behind the new length keep their old values.
inline void set_data_version(MasterRecord& m, std::string_view version) {
  put_text(m.data() + master_offset::data_version, data_version_length, version);
}

inline uint8_t get_tones_on(const MasterRecord& m) { return m[master_offset::tones_on]; }
inline void set_tones_on(MasterRecord& m, uint8_t on) { m[master_offset::tones_on] = on; }

inline int32_t get_error_step(const MasterRecord& m) {
  return get_i32le(m.data() + master_offset::error_step);
}
inline void set_error_step(MasterRecord& m, int32_t step) {
  put_i32le(m.data() + master_offset::error_step, step);
}

inline uint8_t get_backup_note_on(const MasterRecord& m) { return m[master_offset::backup_note_on]; }
inline void set_backup_note_on(MasterRecord& m, uint8_t on) { m[master_offset::backup_note_on] = on; }

static_assert(master_offset::backup_note_on < master_record_size);
static_assert(master_offset::error_step + 4 <= master_offset::backup_note_on);
static_assert(master_offset::data_version + 1 + data_version_length <= master_offset::tones_on);
