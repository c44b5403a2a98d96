// write_install_record and the three maintenance tasks over it.
#include "installer/install_record.h"

#include <algorithm>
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

// The installation folder as a run that changes it reaches it: opened from the drive root
// without following a link, and held, so that nothing put under its name later is changed.
struct HeldFolder {
  int fd = -1;
  std::string path;   // host path through the held descriptor
  std::string shown;  // host path by name, for messages
};

// A file's name below \WTELMORD in upper case with "/" between folders ("TDB/TEXT.TXT"): where
// the medium's files and the record's lines meet. Empty for a file outside the folder.
std::string record_key(const std::string& dos) {
  const std::string full = upper_ascii(platform::resolve_path(dos).dos);
  const std::string prefix = upper_ascii(std::string(install_dir)) + "\\";
  if (full.size() < 2 || full.compare(2, prefix.size(), prefix) != 0) return {};
  std::string key = to_utf8(full.substr(2 + prefix.size()));
  for (char& c : key)
    if (c == '\\') c = '/';
  return key;
}

// Writes `bytes` as the record below the host folder `root`, beside its place and renamed
// there; 0 or a code.
int write_record_below(const std::string& root, const std::string& bytes) {
  const std::string temporary(
      install_record_temporary.substr(install_record_temporary.find_last_of('\\') + 1));
  platform::clear_io_result();
  platform::RecordFile out;
  platform::assign(out, temporary, 1);
  platform::rewrite_below(out, root, temporary);
  if (out.is_open()) {
    platform::write_records(out, bytes.data(), bytes.size());
    platform::flush(out);
    platform::close(out);
  }
  int code = platform::take_io_result();
  if (code == 0)
    code = platform::rename_host_file(root + "/" + temporary,
                                      root + "/" + std::string(checksum_list_name));
  if (code != 0) platform::remove_file_below(root, temporary);
  platform::clear_io_result();
  return code;
}

// Writes the record for `files`; 0 or a code.
int write_record(const std::vector<ExpectedFile>& files) {
  const std::string root = install_host();
  std::string bytes;
  for (const ExpectedFile& f : files)
    if (std::string name = record_name(f.dos, root); !name.empty())
      bytes += checksum_line(f.digest, name);
  return write_record_below(root, bytes);
}

struct RecordCheck {
  int code = 0;             // 0, or why the record cannot be read
  std::string error;        // a record that does not parse
  std::vector<ChecksumLine> lines;  // the program files it names
  std::vector<std::string> bad;     // record names of changed or missing files
};

// The record below the host folder `root` and the files it names there.
RecordCheck check_record(const std::string& root) {
  RecordCheck r;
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
    r.lines.push_back(line);
    Sha256Stream hash;
    const int c = platform::read_through(root + "/" + line.name,
                                         [&hash](const uint8_t* d, std::size_t n) { hash.add(d, n); });
    if (c != 0 || hash.finish() != line.digest) r.bad.push_back(line.name);
  }
  return r;
}

std::string drive_text(char letter) { return std::string("Laufwerk ") + letter; }

std::string unreadable_record_text(char letter, const RecordCheck& r) {
  return "Das Verzeichnis der installierten Dateien " + shown_name("SHA256SUMS") + " auf " +
         drive_text(letter) +
         (r.code != 0 ? " kann nicht gelesen werden (Fehler " + std::to_string(r.code) + ")."
                      : " ist beschädigt: " + r.error + ".");
}

MaintenanceReport verify(char letter, const std::string& root) {
  MaintenanceReport report;
  const RecordCheck r = check_record(root);
  if (r.code != 0 || !r.error.empty()) {
    report.status = 1;
    report.lines.push_back(unreadable_record_text(letter, r));
    return report;
  }
  for (const std::string& name : r.bad) {
    const bool missing = !platform::host_path_exists(root + "/" + name);
    report.lines.push_back(std::string(missing ? "Fehlt: " : "Geändert: ") + shown_name(name));
  }
  report.status = r.bad.empty() ? 0 : 1;
  report.lines.push_back(
      r.bad.empty() ? "Die Installation auf " + drive_text(letter) + " ist vollständig (" +
                          std::to_string(r.lines.size()) + " Dateien geprüft)."
                    : "Die Installation auf " + drive_text(letter) +
                          " ist nicht vollständig: " + std::to_string(r.bad.size()) + " von " +
                          std::to_string(r.lines.size()) + " Dateien geändert oder fehlend.");
  return report;
}

// A record file to put back from the medium, and how that went.
struct Restore {
  std::string name;  // as the record names it, "TDB/text.txt"
  const ExpectedFile* source = nullptr;
  int code = -1;  // 0 written, else the code; -1 not reached
};

Restore* restore_of(std::vector<Restore>& todo, const std::string& key) {
  for (Restore& r : todo)
    if (!key.empty() && upper_ascii(r.name) == key) return &r;
  return nullptr;
}

// Writes the archive's entries that `todo` names below the host folder `root`.
int rewrite_entries(std::vector<Restore>& todo, const std::string& root) {
  platform::RecordFile target;
  Restore* writing = nullptr;
  const std::string here = platform::current_dir();
  return walk_archive({[&](const ArchiveEntry& e) {
                         writing = lands_in_install_folder(e.name, here)
                                       ? restore_of(todo, record_key(e.name))
                                       : nullptr;
                         if (writing == nullptr || !writing->source->from_archive) {
                           writing = nullptr;
                           return;
                         }
                         platform::clear_io_result();
                         platform::assign(target, writing->name, 1);
                         platform::rewrite_below(target, root, writing->name);
                       },
                       [&](const uint8_t* d, std::size_t n) {
                         if (writing != nullptr && target.is_open())
                           platform::write_records(target, d, n);
                       },
                       [&](const ArchiveEntry&) {
                         if (writing == nullptr) return;
                         if (target.is_open()) platform::close(target);
                         writing->code = platform::take_io_result();
                       }});
}

// Copies the medium's file `source` over the file `name` below the host folder `root`; 0 or a code.
int copy_below(const std::string& source, const std::string& root, const std::string& name) {
  const platform::FileMode mode = platform::file_mode();
  platform::set_file_mode(platform::FileMode::read_only);
  platform::clear_io_result();
  platform::RecordFile in, out;
  platform::assign(in, source, 1);
  platform::reset(in);
  platform::set_file_mode(mode);
  if (in.is_open()) {
    platform::assign(out, name, 1);
    platform::rewrite_below(out, root, name);
  }
  static std::array<uint8_t, 65536> block;
  std::size_t got = 0;
  while (out.is_open() && platform::peek_io_result() == 0 &&
         (got = platform::read_records(in, block.data(), block.size())) > 0)
    platform::write_records(out, block.data(), got);
  if (out.is_open()) platform::close(out);
  const int code = platform::take_io_result();
  platform::clear_io_result();
  return code;
}

// The medium file of the record's line: none when the medium lacks it or holds other bytes.
const ExpectedFile* matching_source(const std::vector<ExpectedFile>& files,
                                    const ChecksumLine& line, bool& differs) {
  differs = false;
  for (const ExpectedFile& f : files)
    if (record_key(f.dos) == upper_ascii(line.name)) {
      differs = f.digest != line.digest;
      return differs ? nullptr : &f;
    }
  return nullptr;
}

// Puts the changed or missing files of the record back as the record has them, from the medium
// in `medium` (host folder). A medium that does not hold each file as the record does is another
// installation's: refused before anything is written. The record itself is never rewritten.
MaintenanceReport repair(char letter, const HeldFolder& held, const std::string& medium) {
  MaintenanceReport report;
  report.status = 1;
  const RecordCheck before = check_record(held.path);
  if (before.code != 0 || !before.error.empty()) {
    report.lines.push_back(unreadable_record_text(letter, before));
    return report;
  }
  std::vector<ExpectedFile> files;
  if (const int code = expected_files(files); code != 0) {
    report.lines.push_back("Das Archiv des Mediums kann nicht gelesen werden (Fehler " + std::to_string(code) + ").");
    return report;
  }
  std::vector<Restore> todo;
  for (const ChecksumLine& line : before.lines) {
    bool differs = false;
    const ExpectedFile* source = matching_source(files, line, differs);
    if (source == nullptr) {
      report.lines.push_back(
          "Das Installationsmedium in " + medium + " gehört nicht zu der Installation auf " +
          drive_text(letter) + ": " + shown_name(line.name) +
          (differs ? " stimmt nicht mit " + shown_name("SHA256SUMS") + " überein."
                   : " fehlt auf dem Medium.") +
          " Es wird nichts repariert.");
      return report;
    }
    for (const std::string& bad : before.bad)
      if (bad == line.name) todo.push_back({line.name, source});
  }
  // A user who may not change the installation cannot repair it, whole or not.
  if (!platform::host_folder_writable(held.path)) {
    report.lines.push_back("Die Installation auf " + drive_text(letter) +
                           " kann nicht repariert werden: " + held.shown +
                           " darf nicht geändert werden (Fehler " +
                           std::to_string(platform::access_denied) + ").");
    return report;
  }
  report.status = 0;
  const int archive = rewrite_entries(todo, held.path);
  for (Restore& r : todo) {
    if (!r.source->from_archive)
      r.code = copy_below(rs().source_dir + r.source->dos.substr(install_dir.size() + 1), held.path,
                          r.name);
    else if (r.code == -1)
      r.code = archive != 0 ? archive : platform::file_not_found;
    report.lines.push_back(r.code == 0 ? "Wiederhergestellt: " + shown_name(r.name)
                                       : "Nicht wiederhergestellt: " + shown_name(r.name) +
                                             " (Fehler " + std::to_string(r.code) + ")");
    if (r.code != 0) report.status = 1;
  }
  platform::clear_io_result();
  const MaintenanceReport after = verify(letter, held.path);
  if (after.status != 0) report.status = 1;
  report.lines.insert(report.lines.end(), after.lines.begin(), after.lines.end());
  return report;
}

// Removes the program files the record names. Files that stay (kept by the file system, or by
// rights this user lacks) are named, and the record keeps their lines.
MaintenanceReport uninstall(char letter, const HeldFolder& held) {
  MaintenanceReport report;
  std::string bytes;
  const int code =
      platform::read_host_file(held.path + "/" + std::string(checksum_list_name), bytes, 1 << 20);
  const ChecksumList list = parse_checksum_list(bytes, true);
  if (code != 0 || !list.error.empty()) {
    report.status = 1;
    report.lines.push_back("Ohne ein lesbares Verzeichnis der installierten Dateien " + shown_name("SHA256SUMS") +
                           " wird auf " + drive_text(letter) + " nichts entfernt.");
    return report;
  }
  std::size_t removed = 0;
  std::vector<std::string> left{std::string(checksum_list_name)};
  std::string remaining;  // the record's lines of the files still there
  for (const ChecksumLine& line : list.lines) {
    std::string dos = std::string(install_dir) + "\\" + cp1252(line.name);
    for (char& c : dos)
      if (c == '/') c = '\\';
    if (is_user_file(dos)) continue;
    const int c = platform::remove_file_below(held.path, line.name);
    if (c == 0) ++removed;
    if (c == 0 || c == platform::file_not_found || c == platform::path_not_found) continue;
    report.lines.push_back("Nicht entfernt: " + shown_name(line.name) + " (Fehler " +
                           std::to_string(c) + ")");
    remaining += checksum_line(line.digest, line.name);
    left.push_back(line.name);
  }
  report.lines.push_back(std::to_string(removed) + " Programmdateien von " + drive_text(letter) + " entfernt.");
  if (left.size() == 1) {
    platform::remove_file_below(held.path, std::string(checksum_list_name));
    for (const char* folder : {"SPOOL", "BILDER", "TDB", "TMR"})
      platform::remove_host_folder(held.path + "/" + folder);
    // The lock file goes last, held still: a folder with nothing else in it is removed.
    platform::remove_file_below(held.path, platform::folder_lock_name);
    platform::remove_host_folder(held.shown);
  } else {
    report.status = 1;
    if (remaining != bytes)
      if (const int c = write_record_below(held.path, remaining); c != 0)
        ui().log_only("installation record " + shown_name("SHA256SUMS") + " not shortened: code " +
                      std::to_string(c));
    report.lines.push_back(std::to_string(left.size() - 1) + " Programmdateien bleiben auf " +
                           drive_text(letter) + "; " + shown_name("SHA256SUMS") +
                           " nennt sie weiter.");
  }
  std::vector<std::string> kept;
  platform::host_tree_files(held.path, kept);
  std::string names;
  for (const auto& k : kept)
    if (k != platform::folder_lock_name && std::find(left.begin(), left.end(), k) == left.end())
      names += (names.empty() ? "" : ", ") + k;
  if (!names.empty()) report.lines.push_back("Behalten in " + held.shown + ": " + names);
  for (char drive : {letter, 'C'}) {
    const platform::Resolved sets = platform::resolve_path(std::string(1, drive) + ":" + std::string(backup_dir));
    if (sets.code == 0 && platform::host_path_exists(sets.host))
      report.lines.push_back("Datensicherungen behalten in " + sets.host);
    if (letter == 'C') break;
  }
  return report;
}

// Holds \WTELMORD of drive `letter` for a task that changes it; empty, or why not.
// Why a task that changes the installation cannot take its lock: another run holds it, or this
// user may not change the installation folder (where the lock lies).
std::string lock_refusal(char letter, int code, const std::string& not_done) {
  if (code == platform::sharing_violation)
    return "Ein anderes Setup arbeitet gerade auf " + drive_text(letter) + ".";
  if (code == platform::access_denied || code == platform::write_protected)
    return "Die Installation auf " + drive_text(letter) + " kann nicht " + not_done + " werden: " +
           install_host() + " darf nicht geändert werden (Fehler " + std::to_string(code) + ").";
  return "Die Installation auf " + drive_text(letter) + " kann nicht gesperrt werden;Fehler :" +
         std::to_string(code);
}

std::string link_refusal(char letter, const std::string& not_done) {
  return "Auf " + drive_text(letter) + " ist " + to_utf8(std::string(install_dir)) + " (" +
         install_host() + ") ein Verweis, kein Ordner: es wird nichts " + not_done + ".";
}

std::string hold_install_folder(char letter, const std::string& not_done, HeldFolder& held) {
  held.shown = install_host();
  const platform::DriveRoot root = platform::drive_root(letter);
  held.fd = root.code != 0 ? -root.code
                           : platform::open_folder_below(
                                 root.path, held.shown.substr(held.shown.find_last_of('/') + 1));
  if (held.fd >= 0) {
    held.path = platform::held_folder_path(held.fd);
    return {};
  }
  if (platform::host_path_is_link(held.shown)) return link_refusal(letter, not_done);
  const std::string folder = to_utf8(std::string(install_dir)) + " (" + held.shown + ")";
  return "Auf " + drive_text(letter) + " kann " + folder + " nicht geöffnet werden (Fehler " +
         std::to_string(-held.fd) + "): es wird nichts " + not_done + ".";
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
  if (!platform::host_path_exists(install_host())) {
    report.lines.push_back("Auf " + drive_text(letter) + " ist TELMOR nicht installiert (" +
                           install_host() + ").");
    return report;
  }
  const std::string not_done = task == Maintenance::repair ? "repariert" : "entfernt";
  // A link in the installation folder's place is refused before a lock file is made in it.
  if (task != Maintenance::verify && platform::host_path_is_link(install_host())) {
    report.lines.push_back(link_refusal(letter, not_done));
    return report;
  }
  // The installation's lock, in its folder as the setup takes it. Verify only reads: a user who
  // may read the installation but cannot take the lock (it needs write access) still may, but
  // not while another run holds it.
  const int lock = platform::lock_folder(std::string(install_dir));
  if (lock != 0 && (task != Maintenance::verify || lock == platform::sharing_violation)) {
    report.lines.push_back(lock_refusal(letter, lock, not_done));
    return report;
  }
  if (lock != 0)
    ui().log_only("verify without the installation lock: code " + std::to_string(lock));
  else
    complete_interrupted_run();  // what a killed run left, before anything looks at the files
  if (task == Maintenance::verify) return verify(letter, install_host());
  if (task == Maintenance::repair) {
    // The medium is checked in its folder, as at the setup's start, before anything is written.
    platform::set_current_dir(medium);
    refuse_start_without_medium();
    refuse_unchecked_medium();
    rs().source_dir = medium + "\\";
    platform::set_current_dir(std::string(1, letter) + ":\\");
  }
  HeldFolder held;
  if (std::string refusal = hold_install_folder(letter, not_done, held); !refusal.empty()) {
    report.lines.push_back(refusal);
    return report;
  }
  report = task == Maintenance::repair ? repair(letter, held, platform::resolve_path(medium).host)
                                       : uninstall(letter, held);
  platform::close_folder(held.fd);
  return report;
}
