// telmor-medium check: a medium checked by the setup's own routine against SHA256SUMS and,
// with --key, against the list's minisign signature.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/medium_check.h"
#include "platform/kept_files.h"
#include "tools/command.h"
#include "tools/host_files.h"

namespace fs = std::filesystem;

namespace {

int check(Args& args) {
  std::string key_file;
  std::vector<std::string> operands;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // The value is consumed together with its option, so it never counts as an operand: for "check
    // DIR --key PUB", i = 1 stores DIR, i = 2 takes args[3] and the loop ends with one operand. A
    // --key in last place has no value and falls to the next branch; of several, the last one
    // counts.
    if (args[i] == "--key" && i + 1 < args.size())
      key_file = args[++i];
    else if (args[i] == "--key")
      return usage_error("check");
    else
      operands.push_back(args[i]);
  }
  if (operands.size() != 1) return usage_error("check");
  const fs::path dir = operands[0];
  std::error_code ec;
  // With an error code the test returns false instead of throwing, so a missing or unreachable
  // path gets the same refusal as a plain file.
  if (!fs::is_directory(dir, ec)) return refuse("check", dir.string() + " is not a folder");

  // Stays empty without --key; the closing message then mentions no signature.
  std::vector<TrustedKey> keys;
  if (!key_file.empty()) {
    TrustedKey k{key_file, {}};
    std::string bytes;
    if (std::string why = read_host_file(key_file, bytes); !why.empty())
      return refuse("check", "cannot read the key " + key_file + ": " + why);
    if (std::string why = parse_minisign_key(bytes, k.key); !why.empty())
      return refuse("check", key_file + " is no minisign public key (" + why + ")");
    keys.push_back(k);
  }
  // Every file of the medium must be listed, not only those the setup reads.
  std::vector<std::string> names;
  platform::host_folder_files(dir.string(), names);
  const MediumCheck result = check_medium(dir.string(), names, keys);
  // Must come before the success message: a folder without a list and without findings would
  // otherwise pass as whole with status 0.
  if (!result.listed && result.findings.empty())
    return refuse("check", dir.string() + " holds no " + std::string(checksum_list_name));
  for (const MediumFinding& f : result.findings) std::printf("%s: %s\n", f.name.c_str(), f.problem.c_str());
  if (!result.findings.empty()) return 1;
  // Both arms of the conditional yield a std::string temporary, which lives until printf returns,
  // so the pointer from c_str() stays valid for the call.
  std::printf("%s: %zu files whole%s\n", dir.c_str(), result.list.lines.size(),
              keys.empty() ? "" : (", signed by " + key_file).c_str());
  return 0;
}

const CommandRegistrar check_command(
    "check", "DIR [--key PUB]",
    "Checks the medium in DIR with the setup's own routine: every file listed in SHA256SUMS and\n"
    "equal to its sum, no file unlisted. With --key, SHA256SUMS.minisig must be a minisign\n"
    "signature of the list by the public key file PUB. Exit status 0 whole, 1 with every bad,\n"
    "missing or unlisted file named.",
    "check build/medium/demo --key vendor.pub", "--key", check);

}  // namespace
