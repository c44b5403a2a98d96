// check_medium and the refusal of a medium that is not whole at start.
#include "installer/medium_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "installer/archive_format.h"
#include "installer/file_copy.h"
#include "platform/drives.h"
#include "platform/io_result.h"
#include "platform/kept_files.h"
#include "platform/system.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace {

// Lists and signatures are a few lines per file; a larger one is not what it claims to be.
constexpr std::size_t list_max_size = 1 << 20;

std::string in_folder(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string base_name(const std::string& host) { return host.substr(host.find_last_of('/') + 1); }

std::string read_problem(int code) {
  return code == platform::file_not_found ? "fehlt" : "kann nicht gelesen werden (Fehler " + std::to_string(code) + ")";
}

// The signature of the list bytes, by one of `keys`; fills in signed_by or adds a finding.
void check_signature(const std::string& folder, const std::string& list_bytes, const std::vector<TrustedKey>& keys,
                     MediumCheck& result) {
  const std::string name(signature_name);
  std::string bytes;
  if (const int code = platform::read_host_file(in_folder(folder, name), bytes, list_max_size); code != 0) {
    result.findings.push_back({name, code == platform::file_not_found
                                         ? "fehlt: das Medium muss von einem vertrauenswürdigen Schlüssel signiert sein"
                                         : read_problem(code)});
    return;
  }
  MinisignSignature sig;
  if (std::string why = parse_minisign_signature(bytes, sig); !why.empty()) {
    result.findings.push_back({name, "ist beschädigt: " + why});
    return;
  }
  for (const TrustedKey& k : keys)
    if (minisign_verifies(sig, k.key, list_bytes)) {
      result.signed_by = k.file;
      return;
    }
  result.findings.push_back({name, "ist keine gültige Signatur eines vertrauenswürdigen Schlüssels"});
}

}  // namespace

std::string load_trusted_keys(const std::string& folder, std::vector<TrustedKey>& keys) {
  keys.clear();
  const std::string named = "Der Ordner der vertrauenswürdigen Schlüssel " + folder;
  // Only a folder that is not there means "no key": anything else in its place is an error.
  const platform::HostEntry entry = platform::host_entry(folder);
  if (entry.code == platform::file_not_found) return {};
  if (entry.code != 0)
    return named + " kann nicht gelesen werden (Fehler " + std::to_string(entry.code) + ").";
  if (!entry.folder) return named + " ist kein Ordner.";
  // A key that another user may put there would make that user's media trusted.
  if (entry.others_may_write)
    return named + " kann auch von anderen Benutzern geändert werden und wird nicht benutzt.";
  std::vector<std::string> names;
  if (const int code = platform::host_folder_files(folder, names); code != 0)
    return named + " kann nicht gelesen werden (Fehler " + std::to_string(code) + ").";
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!name.ends_with(".pub")) continue;
    TrustedKey k{in_folder(folder, name), {}};
    std::string bytes;
    bool shared = false;
    if (const int c = platform::read_host_file(k.file, bytes, list_max_size, &shared); c != 0)
      return "Der Schlüssel " + k.file + " kann nicht gelesen werden (Fehler " + std::to_string(c) + ").";
    if (shared)
      return "Der Schlüssel " + k.file +
             " kann auch von anderen Benutzern geändert werden und wird nicht benutzt.";
    if (std::string why = parse_minisign_key(bytes, k.key); !why.empty())
      return "Der Schlüssel " + k.file + " ist kein minisign-Schlüssel: " + why + ".";
    keys.push_back(k);
  }
  return {};
}

MediumCheck check_medium(const std::string& folder, const std::vector<std::string>& must_be_listed,
                         const std::vector<TrustedKey>& keys) {
  MediumCheck result;
  const std::string list_name(checksum_list_name);
  std::string list_bytes;
  const int code = platform::read_host_file(in_folder(folder, list_name), list_bytes, list_max_size);
  if (code == platform::file_not_found && keys.empty()) return result;
  if (code != 0) {
    result.findings.push_back({list_name, code == platform::file_not_found
                                              ? "fehlt: das Medium muss von einem vertrauenswürdigen Schlüssel signiert sein"
                                              : read_problem(code)});
    return result;
  }
  result.listed = true;
  if (!keys.empty()) check_signature(folder, list_bytes, keys, result);
  // What is checked below is the list whose signature was checked: the bytes read once.
  result.list = parse_checksum_list(list_bytes);
  if (!result.list.error.empty()) {
    result.findings.push_back({list_name, "ist keine gültige Prüfsummenliste: " + result.list.error});
    return result;
  }
  for (const ChecksumLine& line : result.list.lines) {
    Sha256Stream hash;
    const int c = platform::read_and_keep(in_folder(folder, line.name),
                                          [&hash](const uint8_t* data, std::size_t size) { hash.add(data, size); });
    if (c != 0)
      result.findings.push_back({name_in_message(line.name), read_problem(c)});
    else if (hash.finish() != line.digest)
      result.findings.push_back(
          {name_in_message(line.name), "stimmt nicht mit " + list_name + " überein"});
  }
  for (const std::string& name : must_be_listed)
    if (name != list_name && name != signature_name && find_listed(result.list, name) == nullptr)
      result.findings.push_back({name_in_message(name), "steht nicht in " + list_name});
  return result;
}

std::vector<std::string> files_read_from_medium() {
  std::vector<std::string> names = {std::string(archive_directory_name), std::string(archive_stream_name)};
  for (const auto& n : document_names()) names.push_back(n);
  for (const auto& n : example_set_names()) names.push_back(n);
  return names;
}

void refuse_unchecked_medium() {
  const std::string dos_folder = platform::current_dir();
  const std::string folder = platform::resolve_path(dos_folder).host;
  // The files the setup will open, by the names they have on the disk; empty where none is.
  std::vector<std::string> dos_names, hosts, present;
  for (const std::string& name : files_read_from_medium()) {
    const platform::Resolved r = platform::resolve_path(dos_folder + "\\" + name);
    const bool there = r.code == 0 && platform::host_path_exists(r.host);
    dos_names.push_back(dos_folder + "\\" + name);
    hosts.push_back(there ? r.host : std::string());
    if (there) present.push_back(base_name(r.host));
  }
  std::vector<TrustedKey> keys;
  const std::string keys_folder = platform::trusted_keys_folder();
  std::string refusal = load_trusted_keys(keys_folder, keys);
  MediumCheck check;
  if (refusal.empty()) {
    check = check_medium(folder, present, keys);
    for (const MediumFinding& f : check.findings) ui().log_only("medium check: " + f.name + " " + f.problem);
    if (!check.findings.empty())
      refusal = "Das Installationsmedium in " + folder + " ist beschädigt oder verändert: " +
                check.findings[0].name + " " + check.findings[0].problem + ". Das Setup wird nicht gestartet.";
  }
  if (!refusal.empty()) {
    ui().message_box_utf8(refusal);
    platform::end_immediately(1);
  }
  if (!check.listed) {
    ui().log_only("medium not checked: " + folder + " holds no " + std::string(checksum_list_name) +
                  " and no trusted key is set up in " + keys_folder);
    return;
  }
  // The run reads what was checked: each name gives the file it gave now (kept as it was read),
  // and a name that gave none stays without one, whatever appears in the folder later.
  for (std::size_t i = 0; i < dos_names.size(); ++i) platform::pin_path(dos_names[i], hosts[i]);
  ui().log_only("medium checked: " + std::to_string(check.list.lines.size()) + " files of " +
                std::string(checksum_list_name) + " whole" +
                (check.signed_by.empty() ? ", not signed (no trusted key set up)"
                                         : ", signed by " + check.signed_by));
}
