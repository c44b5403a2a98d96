// telmor-medium catalogue: compiles the catalogue source (UTF-8 text) into the record file
// text.txt, or lists a record file as source again.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/catalogue_format.h"
#include "tools/command.h"
#include "tools/host_files.h"

namespace {

int list(const std::string& path) {
  std::string bytes;
  if (!read_host_file(path, bytes)) {
    std::fprintf(stderr, "catalogue: cannot read %s\n", path.c_str());
    return 1;
  }
  const CatalogueDecode d = decode_catalogue(bytes);
  std::fputs(list_catalogue(d.records).c_str(), stdout);
  if (d.trailing_bytes != 0) {
    std::fprintf(stderr, "catalogue: %s ends with %zu bytes that are not a whole record\n",
                 path.c_str(), d.trailing_bytes);
    return 1;
  }
  return 0;
}

int compile(const std::string& src_path, const std::string& out_path) {
  std::string src;
  if (!read_host_file(src_path, src)) {
    std::fprintf(stderr, "catalogue: cannot read %s\n", src_path.c_str());
    return 1;
  }
  const CatalogueSource parsed = parse_catalogue_source(src);
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s: %s\n", src_path.c_str(), parsed.error.c_str());
    return 1;
  }
  const std::string bytes = encode_catalogue(parsed.records);
  if (!write_host_file(out_path, bytes)) {
    std::fprintf(stderr, "catalogue: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}

int run(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--list") return list(argv[2]);
  if (argc == 3 && argv[1][0] != '-') return compile(argv[1], argv[2]);
  std::fprintf(stderr, "usage: telmor-medium catalogue SRC OUT | catalogue --list FILE\n");
  return 2;
}

const CommandRegistrar registrar("catalogue", "catalogue SRC OUT | catalogue --list FILE", run);

}  // namespace
