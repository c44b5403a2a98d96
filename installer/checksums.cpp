// sha256sum lines and minisign files. SHA-256 is nettle's, which uses the processor's SHA
// instructions where there are some (about four times libsodium's speed on such a machine, and
// faster than sha256sum); BLAKE2b-512 for the prehashed signatures, Ed25519 and base64 are
// libsodium's.
#include "installer/checksums.h"

#include <nettle/sha2.h>
#include <sodium.h>

#include <cstring>

namespace {

// Reads and writes SHA-256 lists, and parses and verifies minisign keys and signatures. The text
// parsers share next_line; the minisign ones return a German message, empty on success, while
// parse_checksum_list puts its message in the list's `error`. A key and a signature must both have
// parsed before minisign_verifies is given them. The assertion guards Sha256Stream, which uses its
// 128-byte array as nettle's context: a larger context would write past it.
static_assert(sizeof(sha256_ctx) <= 128);

// The static initialiser runs on the first call only. The minisign functions call this before any
// other libsodium function.
void init_sodium() {
  // Idempotent; picks the fastest implementations for this processor.
  static const int ready = sodium_init();
  (void)ready;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Read as unsigned char so that UTF-8 bytes from 0x80 up do not turn negative and count as
  // control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
  return true;
}

// Tests each part between slashes. A leading, doubled or trailing slash produces an empty part,
// which plain_file_name refuses, so "/a", "a//b" and "a/" all fail.
bool relative_path(std::string_view path) {
  for (;;) {
    const std::size_t slash = path.find('/');
    if (!plain_file_name(path.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

// Splits off one line (without its "\n"); false at the end of the bytes.
bool next_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const std::size_t end = rest.find('\n');
  // Without a "\n" `end` is npos and the line is all that remains, so an unterminated last line
  // still counts.
  line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  // Drops one "\r", so files with CRLF line ends parse too.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

// Decodes standard base64 (with padding) into exactly `size` bytes.
bool decode_base64(std::string_view text, uint8_t* out, std::size_t size) {
  std::size_t got = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out, size, text.data(), text.size(), nullptr, &got, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  // Given an end pointer, libsodium stops quietly at the first character it cannot decode.
  // Comparing `end` with the end of the text refuses such trailing characters, and `got` refuses
  // short data.
  return got == size && end == text.data() + text.size();
}

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

}  // namespace

Sha256Stream::Sha256Stream() { sha256_init(reinterpret_cast<sha256_ctx*>(state_.data())); }

void Sha256Stream::add(const uint8_t* data, std::size_t size) {
  sha256_update(reinterpret_cast<sha256_ctx*>(state_.data()), size, data);
}

Sha256 Sha256Stream::finish() {
  Sha256 digest;
  // nettle also resets the context here, so a later add() begins a new hash.
  sha256_digest(reinterpret_cast<sha256_ctx*>(state_.data()), digest.size(), digest.data());
  return digest;
}

Sha256 sha256_of(std::string_view bytes) {
  Sha256Stream s;
  s.add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return s.finish();
}

std::string sha256_hex(const Sha256& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : digest) {
    // High half first: 0xa7 becomes "a7".
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

ChecksumList parse_checksum_list(std::string_view bytes, bool folders) {
  ChecksumList list;
  std::string_view rest = bytes, line;
  for (int number = 1; next_line(rest, line); ++number) {
    const std::string where = "Zeile " + std::to_string(number);
    // 67 is 64 digits, two separator characters and at least one byte of name. The length is
    // tested first so that indexes 64 and 65 exist; a blank line fails here as well.
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) {
      list.error = where + " hat nicht die Form PRÜFSUMME  NAME";
      return list;
    }
    ChecksumLine entry;
    for (std::size_t i = 0; i < 32; ++i) {
      const int hi = hex_value(line[2 * i]), lo = hex_value(line[2 * i + 1]);
      if (hi < 0 || lo < 0) {
        list.error = where + ": die Prüfsumme ist keine SHA-256-Summe";
        return list;
      }
      // "a7" gives 10 * 16 + 7 = 167.
      entry.digest[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    entry.name = std::string(line.substr(66));
    if (!(folders ? relative_path(entry.name) : plain_file_name(entry.name))) {
      list.error = where + ": der Name ist kein Dateiname des Mediums";
      return list;
    }
    // Compares names byte for byte, so names differing only in case count as two. After any error
    // `lines` still holds the entries before it, so callers must look at `error` first.
    if (find_listed(list, entry.name) != nullptr) {
      list.error = where + ": " + name_in_message(entry.name) + " steht zweimal in der Liste";
      return list;
    }
    list.lines.push_back(std::move(entry));
  }
  return list;
}

std::string checksum_line(const Sha256& digest, std::string_view name) {
  return sha256_hex(digest) + "  " + std::string(name) + "\n";
}

std::string name_in_message(std::string_view name) {
  constexpr std::size_t shown = 100;
  if (name.size() <= shown) return std::string(name);
  // Steps back while the byte at the cut is a UTF-8 continuation byte. If a two-byte character
  // occupies bytes 99 and 100, the cut moves from 100 to 99 and the character is left out whole.
  std::size_t cut = shown;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
  return std::string(name.substr(0, cut)) + "…";
}

// The pointer leads into list.lines and is valid only until that vector changes or goes away.
const ChecksumLine* find_listed(const ChecksumList& list, std::string_view name) {
  for (const auto& l : list.lines)
    if (l.name == name) return &l;
  return nullptr;
}

std::string parse_minisign_key(std::string_view bytes, MinisignKey& key) {
  init_sodium();
  std::string_view rest = bytes, comment, encoded;
  // The 17 characters compared are "untrusted comment", without the colon and blank.
  if (!next_line(rest, comment) || !comment.starts_with(untrusted_prefix.substr(0, 17)))
    return "die erste Zeile ist kein Kommentar";
  if (!next_line(rest, encoded)) return "der Schlüssel fehlt";
  // Two bytes of algorithm, eight of key id, 32 of key. `key` is written only once all checks have
  // passed.
  uint8_t raw[2 + 8 + 32];
  if (!decode_base64(encoded, raw, sizeof raw)) return "der Schlüssel ist kein minisign-Schlüssel";
  if (raw[0] != 'E' || raw[1] != 'd') return "der Schlüssel ist kein Ed25519-Schlüssel";
  std::memcpy(key.key_id.data(), raw + 2, 8);
  std::memcpy(key.public_key.data(), raw + 10, 32);
  return {};
}

std::string parse_minisign_signature(std::string_view bytes, MinisignSignature& sig) {
  init_sodium();
  std::string_view rest = bytes, comment, encoded, trusted, global;
  if (!next_line(rest, comment) || !comment.starts_with(untrusted_prefix.substr(0, 17)))
    return "die erste Zeile ist kein Kommentar";
  if (!next_line(rest, encoded) || !next_line(rest, trusted) || !next_line(rest, global))
    return "die Signatur ist unvollständig";
  uint8_t raw[2 + 8 + 64];
  if (!decode_base64(encoded, raw, sizeof raw)) return "die Signatur ist nicht lesbar";
  // "Ed" signs the message itself, "ED" its hash.
  if (raw[0] != 'E' || (raw[1] != 'd' && raw[1] != 'D')) return "die Signatur ist keine Ed25519-Signatur";
  // From here on `sig` is filled step by step, so a later error leaves it partly set; use it only
  // when the returned text is empty.
  sig.prehashed = raw[1] == 'D';
  std::memcpy(sig.key_id.data(), raw + 2, 8);
  std::memcpy(sig.signature.data(), raw + 10, 64);
  if (!trusted.starts_with(trusted_prefix)) return "der vertrauenswürdige Kommentar fehlt";
  // Kept exactly as it stands after the prefix, since the global signature covers these bytes.
  sig.trusted_comment = std::string(trusted.substr(trusted_prefix.size()));
  if (!decode_base64(global, sig.global_signature.data(), sig.global_signature.size()))
    return "die Signatur des Kommentars ist nicht lesbar";
  return {};
}

bool minisign_verifies(const MinisignSignature& sig, const MinisignKey& key, std::string_view message) {
  init_sodium();
  // A differing key id means another key made the signature, so no verification is tried.
  if (sig.key_id != key.key_id) return false;
  const auto* m = reinterpret_cast<const unsigned char*>(message.data());
  std::size_t m_size = message.size();
  unsigned char hashed[crypto_generichash_BYTES_MAX];
  if (sig.prehashed) {
    // An unkeyed 64-byte BLAKE2b hash takes the message's place for the check below.
    crypto_generichash(hashed, sizeof hashed, m, m_size, nullptr, 0);
    m = hashed;
    m_size = sizeof hashed;
  }
  if (crypto_sign_verify_detached(sig.signature.data(), m, m_size, key.public_key.data()) != 0) return false;
  // The global signature covers the 64 signature bytes followed by the trusted comment, which ties
  // the comment to this signature. Both checks must succeed.
  std::string global(sig.signature.begin(), sig.signature.end());
  global += sig.trusted_comment;
  return crypto_sign_verify_detached(sig.global_signature.data(), reinterpret_cast<const unsigned char*>(global.data()),
                                     global.size(), key.public_key.data()) == 0;
}
