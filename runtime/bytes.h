// Explicit little- and big-endian field access on byte buffers, for every on-disk layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline uint16_t get_u16le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint16_t get_u16be(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline int32_t get_i32le(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void put_u16le(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u16be(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void put_i32le(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// A text[N] field: length byte, then N bytes. Reading caps the length at N.
inline std::string get_text(const uint8_t* p, std::size_t n) {
  std::size_t len = p[0] < n ? p[0] : n;
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}
// Writes the length and the characters; bytes behind the length are left as they were.
inline void put_text(uint8_t* p, std::size_t n, std::string_view s) {
  std::size_t len = s.size() < n ? s.size() : n;
  p[0] = static_cast<uint8_t>(len);
  std::memcpy(p + 1, s.data(), len);
}
