// Catalogue record codec, source parser and listing.
#include "runtime/catalogue_format.h"

#include <charconv>

#include "runtime/bytes.h"
#include "runtime/text.h"

// Converts catalogue records between file bytes, CatalogueRecord values and UTF-8 source lines.
// parse_catalogue_source turns source into records and stops at the first fault, and
// encode_catalogue makes the file bytes from them; decode_catalogue and list_catalogue lead the
// other way. The order of the kinds comes from catalogue_kinds: a letter's position plus one is
// its group, so E gives 1, U gives 7 and an unknown letter 0. No state is kept between calls.
int catalogue_group(char kind) {
  const auto pos = catalogue_kinds.find(kind);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

// The kind is at offset 0, the number at 1, the length byte at 3 and the characters from 4 to 93.
// Number 9601 (0x2581) is stored as 0x81, 0x25.
std::array<uint8_t, catalogue_record_size> encode_catalogue_record(const CatalogueRecord& r) {
  std::array<uint8_t, catalogue_record_size> out{};
  out[0] = static_cast<uint8_t>(r.kind);
  put_u16le(&out[1], r.number);
  put_text(&out[3], catalogue_text_size, r.text);
  return out;
}

// The caller must supply 94 readable bytes; neither the kind nor the number is checked here.
CatalogueRecord decode_catalogue_record(const uint8_t* p) {
  return CatalogueRecord{static_cast<char>(p[0]), get_u16le(p + 1),
                         get_text(p + 3, catalogue_text_size)};
}

std::string encode_catalogue(const std::vector<CatalogueRecord>& records) {
  std::string out;
  out.reserve(records.size() * catalogue_record_size);
  for (const auto& r : records) {
    const auto rec = encode_catalogue_record(r);
    out.append(reinterpret_cast<const char*>(rec.data()), rec.size());
  }
  return out;
}

CatalogueDecode decode_catalogue(std::string_view bytes) {
  CatalogueDecode out;
  // 200 bytes give 2 whole records and 12 trailing bytes, which are counted but not decoded.
  const std::size_t whole = bytes.size() / catalogue_record_size;
  out.records.reserve(whole);
  for (std::size_t k = 0; k < whole; ++k)
    out.records.push_back(decode_catalogue_record(
        reinterpret_cast<const uint8_t*>(bytes.data()) + k * catalogue_record_size));
  out.trailing_bytes = bytes.size() % catalogue_record_size;
  return out;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool has_control(std::string_view s) {
  // Taken as unsigned, because the bytes of a multi-byte UTF-8 character would be negative in a
  // signed char and pass for control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The result carries no records, and its non-empty error is what makes ok() false.
CatalogueSource fail(int line, std::string message) {
  CatalogueSource s;
  s.error_line = line;
  s.error = line > 0 ? "line " + std::to_string(line) + ": " + message : std::move(message);
  return s;
}

}  // namespace

CatalogueSource parse_catalogue_source(std::string_view src) {
  CatalogueSource out;
  int last_group = 0;
  int line_no = 0;
  std::size_t pos = 0;
  while (pos < src.size()) {
    std::size_t end = src.find('\n', pos);
    // The last line may lack its newline; pos then moves past the end and the loop stops.
    if (end == std::string_view::npos) end = src.size();
    std::string_view line = src.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    if (first != 0) return fail(line_no, "a text line must start with its kind letter");

    const char kind = line[0];
    const int group = catalogue_group(kind);
    if (group == 0)
      return fail(line_no, "unknown kind '" + std::string(1, kind) + "' (kinds: E F H I K T U)");
    if (line.size() < 2 || line[1] != ' ')
      return fail(line_no, "expected one blank after the kind letter");

    // Only digits are taken, so a sign is refused, while leading zeros are allowed: "0007" reads
    // as 7. 65536 fails on the value check and a number too big for unsigned on ec.
    std::size_t num_end = 2;
    while (num_end < line.size() && line[num_end] >= '0' && line[num_end] <= '9') ++num_end;
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(line.data() + 2, line.data() + num_end, value);
    if (num_end == 2 || ec != std::errc() || value > 65535)
      return fail(line_no, "the number must be 0 to 65535");
    (void)ptr;
    if (num_end < line.size() && line[num_end] != ' ')
      return fail(line_no, "expected one blank between the number and the text");
    // In "I 9601 Es" num_end is 6 and the text starts at 7. A line that ends with its number has
    // an empty text.
    const std::string_view text_utf8 =
        num_end < line.size() ? line.substr(num_end + 1) : std::string_view{};

    // An equal group is fine, and a skipped one passes here and is found after the loop. Repeated
    // numbers are not refused.
    if (group < last_group)
      return fail(line_no, "kind " + std::string(1, kind) +
                               " after a later group; the groups must follow each other as "
                               "E F H I K T U");
    last_group = group;

    if (has_control(text_utf8)) return fail(line_no, "the text holds a control character");
    std::string text = cp1252(text_utf8);
    // Converting back must give the same bytes; a difference shows that something was lost on the
    // way.
    if (to_utf8(text) != text_utf8)
      return fail(line_no, "the text is not valid UTF-8 or holds a character that "
                           "Windows-1252 cannot represent");
    // Measured after conversion, since an umlaut takes two bytes in UTF-8 but one in Windows-1252.
    if (text.size() > catalogue_text_size)
      return fail(line_no, "the text is " + std::to_string(text.size()) +
                               " bytes in Windows-1252, at most 90 are allowed");
    if (out.records.size() == catalogue_max_records)
      return fail(line_no, "more than 5000 texts");
    out.records.push_back(CatalogueRecord{kind, static_cast<uint16_t>(value), std::move(text)});
  }

  std::string missing;
  for (char k : catalogue_kinds) {
    bool found = false;
    for (const auto& r : out.records)
      if (r.kind == k) { found = true; break; }
    if (!found) missing += missing.empty() ? std::string(1, k) : std::string(" ") + k;
  }
  if (!missing.empty())
    return fail(0, "every kind needs at least one text; missing: " + missing);
  return out;
}

std::string list_catalogue(const std::vector<CatalogueRecord>& records) {
  std::string out;
  for (const auto& r : records) {
    // A blank is replaced too, as the parser would take it for indentation.
    const char kind = (r.kind >= 0x21 && r.kind <= 0x7E) ? r.kind : '?';
    std::string text = r.text;
    // Works on a copy; a newline left in the text would split the listing into two lines.
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    out += kind;
    out += ' ';
    out += std::to_string(r.number);
    out += ' ';
    out += to_utf8(text);
    out += '\n';
  }
  return out;
}
