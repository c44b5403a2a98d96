// The message catalogue file "text.txt" and its human-editable source: the 94-byte record layout
// as pure encode/decode functions, the source parser with its format checks, and the listing
// that turns a file back into source. Used by the catalogue routines, the medium maker and tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t catalogue_record_size = 94;
constexpr std::size_t catalogue_text_size = 90;
constexpr std::size_t catalogue_max_records = 5000;
// The seven kinds, in the order their groups follow each other in the file.
constexpr std::string_view catalogue_kinds = "EFHIKTU";

struct CatalogueRecord {
  char kind = 0;
  uint16_t number = 0;
  std::string text;  // Windows-1252, at most 90 bytes in a file
  friend bool operator==(const CatalogueRecord&, const CatalogueRecord&) = default;
};

// Record layout: kind byte, number (little-endian 16-bit), text[90]. A longer text is cut;
// bytes behind the text's length are zero.
std::array<uint8_t, catalogue_record_size> encode_catalogue_record(const CatalogueRecord& r);
// The length byte is capped at 90, as every text[N] reader does.
CatalogueRecord decode_catalogue_record(const uint8_t* p);

std::string encode_catalogue(const std::vector<CatalogueRecord>& records);
struct CatalogueDecode {
  std::vector<CatalogueRecord> records;
  std::size_t trailing_bytes = 0;  // a partial record at the end (not a whole record)
};
CatalogueDecode decode_catalogue(std::string_view bytes);

// Source form, UTF-8, one text a line:   KIND NUMBER TEXT
// e.g. "I 9601 Es fehlen $$$ MB freier Speicherplatz". Everything after the one blank behind the
// number is the text (leading and trailing blanks included). Empty lines and lines whose first
// non-blank character is "#" are comments.
// The parser refuses: an unknown kind, a number outside 0..65535, kinds out of group order, a
// group missing, a text that is not valid UTF-8, has control characters or a character
// Windows-1252 cannot hold, a text longer than 90 bytes after conversion, more than 5000 records.
struct CatalogueSource {
  std::vector<CatalogueRecord> records;  // texts already in Windows-1252
  int error_line = 0;                    // 1-based line of the fault; 0 for a whole-file fault
  std::string error;                     // empty when the source is good
  bool ok() const { return error.empty(); }
};
CatalogueSource parse_catalogue_source(std::string_view utf8_source);

// Records back to source lines (UTF-8); a good file lists to a source that parses to it again.
// Bytes that cannot stand in a source line (control characters, an odd kind) are shown as "?".
std::string list_catalogue(const std::vector<CatalogueRecord>& records);

// Group of a kind letter, 1 (E) to 7 (U); 0 for any other letter.
int catalogue_group(char kind);
