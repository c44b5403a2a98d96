// write_install_record and the three maintenance tasks over it.
#include "installer/install_record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "installer/archive_format.h"
#include "installer/checksums.h"
#include "installer/file_copy.h"
#include "installer/medium_check.h"
#include "installer/program_files.h"
#include "installer/setup_start.h"
#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/kept_files.h"
#include "platform/record_file.h"
#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace {

// A file the medium installs, with the sum of the content it installs.
struct ExpectedFile {
  std::string dos;  // "\WTELMORD\TDB\text.txt" (Windows-1252)
  Sha256 digest{};
  bool from_archive = false;
};


// Data files and the sequence file belong to the user: never recorded, changed or removed.
bool is_user_file(const std::string& dos) {
  const std::string u = upper_ascii(dos);
  return u.starts_with(upper_ascii(data_dir)) || u == upper_ascii(sequence_path) ||
         u == upper_ascii(install_record_path);
}

void keep_expected(std::vector<ExpectedFile>& files, ExpectedFile f) {
  for (auto& e : files)
    if (upper_ascii(e.dos) == upper_ascii(f.dos)) {
      e = std::move(f);
      return;
    }
  files.push_back(std::move(f));
}

struct ArchiveVisitor {
  std::function<void(const ArchiveEntry&)> begin;
  std::function<void(const uint8_t*, std::size_t)> chunk;
  std::function<void(const ArchiveEntry&)> end;
};

// Reads the archive in source_dir entry by entry, as the extraction does; 0 or the code of a
// missing or damaged archive.
int walk_archive(const ArchiveVisitor& v) {
  platform::FileMode mode = platform::file_mode();
  platform::set_file_mode(platform::FileMode::read_only);
  platform::clear_io_result();
  platform::RecordFile directory, stream;
  platform::assign(directory, rs().source_dir + std::string(archive_directory_name), archive_directory_size);
  platform::reset(directory);
  platform::assign(stream, rs().source_dir + std::string(archive_stream_name), 1);
  platform::reset(stream);
  ArchiveDirectoryRecord record{};
  platform::read_record(directory, record.data());
  int code = platform::take_io_result();
  const ArchiveDirectory dir = decode_archive_directory(record);
  if (code == 0 && dir.count > archive_max_entries) code = platform::read_past_end;
  static std::array<uint8_t, archive_chunk_max> buffer;
  for (std::size_t k = 0; code == 0 && k < dir.count; ++k) {
    const ArchiveEntry& e = dir.entries[k];
    if (e.name.empty()) continue;
    v.begin(e);
    for (uint16_t c = 0; code == 0 && c < e.chunk_count; ++c) {
      uint8_t header[archive_chunk_header];
      const uint16_t len = platform::read_records(stream, header, sizeof header) == sizeof header
                               ? get_u16le(header) : uint16_t(archive_chunk_max + 1);
      if (len > archive_chunk_max || platform::read_records(stream, buffer.data(), len) < len)
        code = platform::read_past_end;
      else
        v.chunk(buffer.data(), len);
    }
    if (code == 0) v.end(e);
  }
  platform::clear_io_result();
  platform::set_file_mode(mode);
  return code;
}

// The files an installation from source_dir writes on the current drive; 0 or the code of an
// archive that cannot be read.
int expected_files(std::vector<ExpectedFile>& files) {
  files.clear();
  Sha256Stream hash;
  const std::string here = platform::current_dir();
  const int code = walk_archive({[&](const ArchiveEntry&) { hash = Sha256Stream(); },
                                 [&](const uint8_t* d, std::size_t n) { hash.add(d, n); },
                                 [&](const ArchiveEntry& e) {
                                   if (lands_in_install_folder(e.name, here) && !is_user_file(e.name))
                                     keep_expected(files, {e.name, hash.finish(), true});
                                 }});
  if (code != 0) return code;
  for (const std::string& name : document_names()) {
    if (!platform::file_exists(rs().source_dir + name)) continue;
    platform::RecordFile f;
    platform::assign(f, rs().source_dir + name, 1);
    platform::reset(f);
    Sha256Stream doc;
    static std::array<uint8_t, 65536> block;
    std::size_t got = 0;
    while (f.is_open() && (got = platform::read_records(f, block.data(), block.size())) > 0) doc.add(block.data(), got);
    const bool read = f.is_open() && platform::take_io_result() == 0;
    platform::clear_io_result();
    if (read) keep_expected(files, {std::string(install_dir) + "\\" + name, doc.finish(), false});
  }
  return 0;
}

std::string install_host() { return platform::resolve_path(std::string(install_dir)).host; }

// The path of a file below \WTELMORD as the record names it: relative, "/" between folders.
std::string record_name(const std::string& dos, const std::string& root_host) {
  const std::string host = platform::resolve_path(dos).host;
  return host.starts_with(root_host + "/") ? host.substr(root_host.size() + 1) : std::string();
}

std::string shown_name(const std::string& record_line_name) {
  std::string dos = to_utf8(std::string(install_dir)) + "\\" + record_line_name;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

// Writes the record for `files` beside its place and renames it there; 0 or a code.
int write_record(const std::vector<ExpectedFile>& files) {
  const std::string root = install_host();
  std::string bytes;
  for (const ExpectedFile& f : files)
    if (std::string name = record_name(f.dos, root); !name.empty()) bytes += checksum_line(f.digest, name);
  const std::string temporary(install_record_temporary);
  platform::clear_io_result();
  platform::RecordFile out;
  platform::assign(out, temporary, 1);
  platform::rewrite_replacing_link(out);
  if (out.is_open()) {
    platform::write_records(out, bytes.data(), bytes.size());
    platform::flush(out);
    platform::close(out);
  }
  int code = platform::take_io_result();
  if (code == 0) code = platform::rename_file(temporary, install_record_path);
  if (code != 0) platform::erase_file(temporary);
  platform::clear_io_result();
  return code;
}

struct RecordCheck {
  int code = 0;             // 0, or why the record cannot be read
  std::string error;        // a record that does not parse
  std::vector<std::string> bad;  // record names of changed or missing files
  std::size_t checked = 0;
};

RecordCheck check_record() {
  RecordCheck r;
  const std::string root = install_host();
  std::string bytes;
  r.code = platform::read_host_file(root + "/" + std::string(checksum_list_name), bytes, 1 << 20);
  if (r.code != 0) return r;
  const ChecksumList list = parse_checksum_list(bytes, true);
  r.error = list.error;
  for (const ChecksumLine& line : list.lines) {
    std::string dos = std::string(install_dir) + "\\" + cp1252(line.name);
    for (char& c : dos)
      if (c == '/') c = '\\';
    if (is_user_file(dos)) continue;
    ++r.checked;
    Sha256Stream hash;
    const int c = platform::read_through(root + "/" + line.name,
                                         [&hash](const uint8_t* d, std::size_t n) { hash.add(d, n); });
    if (c != 0 || hash.finish() != line.digest) r.bad.push_back(line.name);
  }
  return r;
}

std::string drive_text(char letter) { return std::string("Laufwerk ") + letter; }

MaintenanceReport verify(char letter) {
  MaintenanceReport report;
  const RecordCheck r = check_record();
  if (r.code != 0 || !r.error.empty()) {
    report.status = 1;
    report.lines.push_back("Das Verzeichnis der installierten Dateien " + shown_name("SHA256SUMS") + " auf " +
                           drive_text(letter) +
                           (r.code != 0 ? " kann nicht gelesen werden (Fehler " + std::to_string(r.code) + ")."
                                        : " ist beschädigt: " + r.error + "."));
    return report;
  }
  for (const std::string& name : r.bad) {
    const bool missing = !platform::host_path_exists(install_host() + "/" + name);
    report.lines.push_back(std::string(missing ? "Fehlt: " : "Geändert: ") + shown_name(name));
  }
  report.status = r.bad.empty() ? 0 : 1;
  report.lines.push_back(r.bad.empty() ? "Die Installation auf " + drive_text(letter) + " ist vollständig (" +
                                             std::to_string(r.checked) + " Dateien geprüft)."
                                       : "Die Installation auf " + drive_text(letter) + " ist nicht vollständig: " +
                                             std::to_string(r.bad.size()) + " von " + std::to_string(r.checked) +
                                             " Dateien geändert oder fehlend.");
  return report;
}

// Writes the archive entries whose names `wanted` holds (upper case) from the archive.
int rewrite_entries(const std::vector<std::string>& wanted) {
  platform::RecordFile target;
  bool writing = false;
  int failed = 0;
  auto is_wanted = [&](const std::string& name) {
    for (const auto& w : wanted)
      if (w == upper_ascii(name)) return true;
    return false;
  };
  const int code = walk_archive({[&](const ArchiveEntry& e) {
                                   writing = is_wanted(e.name);
                                   if (!writing) return;
                                   platform::clear_io_result();
                                   platform::assign(target, e.name, 1);
                                   platform::rewrite_replacing_link(target);
                                 },
                                 [&](const uint8_t* d, std::size_t n) {
                                   if (writing && target.is_open()) platform::write_records(target, d, n);
                                 },
                                 [&](const ArchiveEntry&) {
                                   if (!writing) return;
                                   if (target.is_open()) platform::close(target);
                                   if (const int c = platform::take_io_result(); c != 0 && failed == 0) failed = c;
                                 }});
  return code != 0 ? code : failed;
}

MaintenanceReport repair(char letter) {
  MaintenanceReport report;
  std::vector<ExpectedFile> files;
  if (const int code = expected_files(files); code != 0) {
    report.status = 1;
    report.lines.push_back("Das Archiv des Mediums kann nicht gelesen werden (Fehler " + std::to_string(code) + ").");
    return report;
  }
  const std::string root = install_host();
  std::vector<std::string> entries;
  for (const ExpectedFile& f : files) {
    Sha256Stream hash;
    const std::string host = platform::resolve_path(f.dos).host;
    const int c = platform::read_through(host, [&hash](const uint8_t* d, std::size_t n) { hash.add(d, n); });
    if (c == 0 && hash.finish() == f.digest) continue;
    report.lines.push_back("Wiederhergestellt: " + to_utf8(f.dos));
    if (f.from_archive)
      entries.push_back(upper_ascii(f.dos));
    else if (!copy_file(rs().source_dir + f.dos.substr(install_dir.size() + 1), f.dos))
      report.status = 1;
  }
  platform::clear_io_result();
  if (!entries.empty() && rewrite_entries(entries) != 0) report.status = 1;
  if (const int code = write_record(files); code != 0) report.status = 1;
  const MaintenanceReport after = verify(letter);
  if (after.status != 0) report.status = 1;
  report.lines.insert(report.lines.end(), after.lines.begin(), after.lines.end());
  return report;
}

MaintenanceReport uninstall(char letter) {
  MaintenanceReport report;
  const std::string root = install_host();
  std::string bytes;
  const int code = platform::read_host_file(root + "/" + std::string(checksum_list_name), bytes, 1 << 20);
  const ChecksumList list = parse_checksum_list(bytes, true);
  if (code != 0 || !list.error.empty()) {
    report.status = 1;
    report.lines.push_back("Ohne ein lesbares Verzeichnis der installierten Dateien " + shown_name("SHA256SUMS") +
                           " wird auf " + drive_text(letter) + " nichts entfernt.");
    return report;
  }
  std::size_t removed = 0;
  for (const ChecksumLine& line : list.lines) {
    std::string dos = std::string(install_dir) + "\\" + cp1252(line.name);
    for (char& c : dos)
      if (c == '/') c = '\\';
    if (is_user_file(dos)) continue;
    if (platform::remove_file_below(root, line.name) == 0) ++removed;
  }
  platform::remove_file_below(root, std::string(checksum_list_name));
  for (const char* folder : {"SPOOL", "BILDER", "TDB", "TMR"}) platform::remove_host_folder(root + "/" + folder);
  platform::remove_host_folder(root);
  report.lines.push_back(std::to_string(removed) + " Programmdateien von " + drive_text(letter) + " entfernt.");
  std::vector<std::string> kept;
  platform::host_tree_files(root, kept);
  if (!kept.empty()) {
    std::string names;
    for (const auto& k : kept) names += (names.empty() ? "" : ", ") + k;
    report.lines.push_back("Behalten in " + root + ": " + names);
  }
  for (char drive : {letter, 'C'}) {
    const platform::Resolved sets = platform::resolve_path(std::string(1, drive) + ":" + std::string(backup_dir));
    if (sets.code == 0 && platform::host_path_exists(sets.host))
      report.lines.push_back("Datensicherungen behalten in " + sets.host);
    if (letter == 'C') break;
  }
  return report;
}

}  // namespace

void write_install_record() {
  std::vector<ExpectedFile> files;
  int code = expected_files(files);
  if (code == 0) code = write_record(files);
  if (code != 0)
    ui().log_only("installation record " + to_utf8(std::string(install_record_path)) + " not written: code " +
                  std::to_string(code));
  else
    ui().log_only("installation record " + to_utf8(std::string(install_record_path)) + " written: " +
                  std::to_string(files.size()) + " files");
}

MaintenanceReport run_maintenance(Maintenance task, char letter) {
  MaintenanceReport report;
  report.status = 1;
  const std::string medium = platform::current_dir();
  if (platform::set_current_dir(std::string(1, letter) + ":\\") != 0) {
    report.lines.push_back("Ungültige Laufwerkbezeichnung: " + std::string(1, letter));
    return report;
  }
  if (const int code = platform::lock_folder(std::string(1, letter) + ":\\"); code != 0) {
    report.lines.push_back(code == platform::sharing_violation
                               ? "Ein anderes Setup arbeitet gerade auf " + drive_text(letter) + "."
                               : "Die Installation auf " + drive_text(letter) + " kann nicht gesperrt werden;Fehler :" +
                                     std::to_string(code));
    return report;
  }
  // What a killed run left is completed before anything looks at the files.
  complete_interrupted_run();
  if (!platform::host_path_exists(install_host())) {
    report.lines.push_back("Auf " + drive_text(letter) + " ist TELMOR nicht installiert (" + install_host() + ").");
    return report;
  }
  if (task == Maintenance::verify) return verify(letter);
  if (task == Maintenance::uninstall) return uninstall(letter);
  // The medium is checked in its folder, as at the setup's start, before anything is written.
  platform::set_current_dir(medium);
  refuse_start_without_medium();
  refuse_unchecked_medium();
  rs().source_dir = medium + "\\";
  platform::set_current_dir(std::string(1, letter) + ":\\");
  return repair(letter);
}
