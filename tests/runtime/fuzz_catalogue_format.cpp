// libFuzzer target: any bytes as catalogue source and as catalogue file. The parser never
// crashes; a source it accepts survives encoding, decoding and listing unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/catalogue_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const CatalogueSource source = parse_catalogue_source(bytes);
  if (source.ok()) {
    if (source.records.size() > catalogue_max_records) std::abort();
    for (const auto& r : source.records)
      if (r.text.size() > catalogue_text_size || catalogue_group(r.kind) == 0) std::abort();
    const std::string file = encode_catalogue(source.records);
    if (file.size() != source.records.size() * catalogue_record_size) std::abort();
    const CatalogueDecode decoded = decode_catalogue(file);
    if (decoded.records != source.records || decoded.trailing_bytes != 0) std::abort();
    const CatalogueSource again = parse_catalogue_source(list_catalogue(decoded.records));
    if (!again.ok() || again.records != source.records) std::abort();
  } else if (source.error.empty() || !source.records.empty()) {
    std::abort();
  }

  // The same bytes as a record file: decoding and listing take anything.
  const CatalogueDecode file = decode_catalogue(bytes);
  for (const auto& r : file.records)
    if (r.text.size() > catalogue_text_size) std::abort();
  (void)list_catalogue(file.records);
  return 0;
}
