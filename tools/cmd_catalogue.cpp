// telmor-medium catalogue: compiles the catalogue source (UTF-8 text) into the record file
// text.txt, or lists a record file as source again.
#include <cstdio>
#include <string>

#include "runtime/catalogue_format.h"
#include "tools/command.h"
#include "tools/host_files.h"

namespace {

int list(const std::string& path) {
  std::string bytes;
  // A catalogue holds at most 5000 records: a larger file is refused unread.
  constexpr std::size_t largest = catalogue_max_records * catalogue_record_size + catalogue_record_size - 1;
  // The limit leaves room for one incomplete record after a full catalogue, so 5000 records plus a
  // few stray bytes are still read and reported below as trailing bytes; one whole record more is
  // refused.
  if (std::string why = read_host_file(path, bytes, largest); !why.empty())
    return refuse("catalogue", "cannot read " + path + ": " + why + " (a catalogue holds at most " +
                                   std::to_string(catalogue_max_records) + " records)");
  // The whole records are listed before the trailing bytes are judged, so a cut-off file still
  // shows what it holds on stdout, while the message on stderr and status 1 mark it as damaged.
  const CatalogueDecode d = decode_catalogue(bytes);
  std::fputs(list_catalogue(d.records).c_str(), stdout);
  if (d.trailing_bytes != 0) {
    std::fprintf(stderr, "telmor-medium: catalogue: %s ends with %zu bytes that are not a whole record\n",
                 path.c_str(), d.trailing_bytes);
    return 1;
  }
  return 0;
}

int compile(const std::string& src_path, const std::string& out_path) {
  std::string src;
  if (std::string why = read_host_file(src_path, src); !why.empty())
    return refuse("catalogue", "cannot read " + src_path + ": " + why);
  // Parsing finishes before OUT is touched: a source with an error ends here with status 1, and a
  // record file from an earlier run stays as it was.
  const CatalogueSource parsed = parse_catalogue_source(src);
  if (!parsed.ok()) {
    std::fprintf(stderr, "telmor-medium: %s: %s\n", src_path.c_str(), parsed.error.c_str());
    return 1;
  }
  const std::string bytes = encode_catalogue(parsed.records);
  if (std::string why = write_host_file(out_path, bytes); !why.empty())
    return refuse("catalogue", "cannot write " + out_path + ": " + why);
  return 0;
}

int run(Args& args) {
  // The flag is taken out before the operands are counted. args[0] is the command's name, so
  // "catalogue --list FILE" leaves two entries and "catalogue SRC OUT" has three; other counts are
  // usage errors.
  const bool listing = take_flag(args, "--list");
  if (listing && args.size() == 2) return list(args[1]);
  if (!listing && args.size() == 3) return compile(args[1], args[2]);
  return usage_error("catalogue");
}

// Constructing this object hands run to the command table; run has internal linkage, so no other
// file can call it by name.
const CommandRegistrar registrar(
    "catalogue", "SRC OUT | catalogue --list FILE",
    "Compiles the message catalogue's source SRC (UTF-8, one text a line: KIND NUMBER TEXT) into\n"
    "the record file OUT (text.txt), or with --list shows a record file as source again.",
    "catalogue medium/catalogue.txt text.txt", "--list", run);

}  // namespace
