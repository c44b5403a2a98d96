// Checksum lists in sha256sum's format and minisign signatures over them: reading, writing and
// checking, on nettle (SHA-256) and libsodium (the signatures). Pure logic; the files reach it
// as bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view checksum_list_name = "SHA256SUMS";
constexpr std::string_view signature_name = "SHA256SUMS.minisig";

using Sha256 = std::array<uint8_t, 32>;

// SHA-256 over bytes that arrive in pieces.
class Sha256Stream {
 public:
  Sha256Stream();
  void add(const uint8_t* data, std::size_t size);
  Sha256 finish();

 private:
  alignas(16) std::array<uint8_t, 128> state_;  // nettle's sha256_ctx
};

Sha256 sha256_of(std::string_view bytes);
std::string sha256_hex(const Sha256& digest);

struct ChecksumLine {
  Sha256 digest{};
  std::string name;  // as listed: a file name (or a relative path, where folders are allowed)
};

// A list read from its bytes. `error` is empty when every line was understood: "HEX  NAME" or
// "HEX *NAME", 64 hexadecimal digits, a name with no folder part ("/", "\", "." or "..") and no
// control character, each name once. Otherwise it names the first line that is not. With
// `folders` a name may be a relative path of such names joined by "/".
struct ChecksumList {
  std::vector<ChecksumLine> lines;
  std::string error;
};
ChecksumList parse_checksum_list(std::string_view bytes, bool folders = false);
// The line sha256sum writes for a file: 64 lower-case hex digits, two blanks, the name, "\n".
std::string checksum_line(const Sha256& digest, std::string_view name);
// A name as messages and the log show it: whole up to 100 bytes, else cut there (at the start of a
// UTF-8 character) and ended with "…". A list may name anything, up to its size.
std::string name_in_message(std::string_view name);
// The listed line of `name`, or nullptr.
const ChecksumLine* find_listed(const ChecksumList& list, std::string_view name);

// A minisign public key file: an untrusted comment line and the key in base64.
struct MinisignKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> public_key{};
};
// Empty when `bytes` hold a key, else what is wrong with them.
std::string parse_minisign_key(std::string_view bytes, MinisignKey& key);

// A minisign signature file: untrusted comment, signature, trusted comment, global signature.
struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 of the file
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<uint8_t, 64> global_signature{};
};
std::string parse_minisign_signature(std::string_view bytes, MinisignSignature& sig);

// Whether `sig` by `key` covers `message` and its trusted comment.
bool minisign_verifies(const MinisignSignature& sig, const MinisignKey& key, std::string_view message);
