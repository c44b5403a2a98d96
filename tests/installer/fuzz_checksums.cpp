// libFuzzer target: any bytes as a checksum list, a minisign key and a minisign signature (the
// input cut in three at its first two NUL bytes). The readers never crash; their errors stay
// short whatever a line holds; a list they accept names only plain files (or relative paths
// below the folder) and reads back the same when written out again; a signature is never taken
// for a key's without checking.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "installer/checksums.h"

namespace {

void check_list(std::string_view bytes, bool folders) {
  const ChecksumList list = parse_checksum_list(bytes, folders);
  // An error names its line and at most a cut name, whatever the list holds.
  if (list.error.size() > 200) std::abort();
  if (!list.error.empty()) return;
  std::string again;
  for (const ChecksumLine& l : list.lines) {
    if (l.name.empty() || l.name.front() == '/' || l.name.find('\\') != std::string::npos) std::abort();
    if (!folders && l.name.find('/') != std::string::npos) std::abort();
    const std::string wrapped = "/" + l.name + "/";
    if (wrapped.find("/../") != std::string::npos || wrapped.find("/./") != std::string::npos) std::abort();
    again += checksum_line(l.digest, l.name);
  }
  const ChecksumList reread = parse_checksum_list(again, folders);
  if (!reread.error.empty() || reread.lines.size() != list.lines.size()) std::abort();
  for (std::size_t i = 0; i < list.lines.size(); ++i)
    if (reread.lines[i].name != list.lines[i].name || reread.lines[i].digest != list.lines[i].digest) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t first = bytes.find('\0');
  const std::string_view list = bytes.substr(0, first);
  std::string_view key_bytes, sig_bytes;
  if (first != std::string_view::npos) {
    const std::string_view rest = bytes.substr(first + 1);
    const std::size_t second = rest.find('\0');
    key_bytes = rest.substr(0, second);
    if (second != std::string_view::npos) sig_bytes = rest.substr(second + 1);
  }
  check_list(list, false);
  check_list(list, true);

  MinisignKey key;
  MinisignSignature sig;
  const bool have_key = parse_minisign_key(key_bytes, key).empty();
  const bool have_sig = parse_minisign_signature(sig_bytes, sig).empty();
  if (have_key && have_sig) {
    const bool ok = minisign_verifies(sig, key, list);
    // The signature's key id names the key: another id is never accepted.
    if (ok && sig.key_id != key.key_id) std::abort();
    // A changed trusted comment is never accepted.
    MinisignSignature changed = sig;
    changed.trusted_comment += "x";
    if (ok && minisign_verifies(changed, key, list)) std::abort();
  }
  return 0;
}
