// The journal of replaced program files: keeping previous versions aside, committing, rolling back.
#include "installer/program_files.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/below_root.h"
#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/io_result.h"
#include "platform/system.h"
#include "runtime/constants.h"
#include "runtime/ui.h"

namespace {

// Makes replacing program files undoable: a journal line is written before a file is touched, and
// an old version is renamed beside its place instead of being overwritten. One shared state links
// the calls, so begin_replacing comes first, keep_previous before a file is written, and
// commit_replacing or roll_back_replacing last. Renaming the journal to its committed name is the
// turning point: an interruption before it is undone, one after it is finished forward. Paths are
// held relative to the drive root with '/' separators, both in memory and in the journal.
constexpr std::string_view kept_prefix = "~alt.";
constexpr std::string_view journal_name = "~setup.lst";
constexpr std::string_view committed_name = "~setup.ok";
constexpr std::size_t journal_max = 1 << 20;

ReplaceState state;

// The run's pending result code stays as it was: the journal's own results are its own affair.
struct KeepPending {
  // Taken when the object is created and set again when its scope ends, so the code in between can
  // take and clear results freely.
  int code = platform::take_io_result();
  ~KeepPending() { platform::fail_io(code); }
};

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
std::string base_of(const std::string& rel) { return rel.substr(rel.rfind('/') + 1); }

// "WTELMORD/TDB/text.txt" becomes "WTELMORD/TDB/~alt.text.txt". Staying in the same folder lets
// one rename move a file aside or back.
std::string kept_rel(const std::string& rel) {
  return rel.substr(0, rel.rfind('/') + 1) + std::string(kept_prefix) + base_of(rel);
}

// "\WTELMORD\TDB\text.txt", UTF-8, for the log.
std::string shown(const std::string& rel) {
  std::string dos = "\\" + rel;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return to_utf8(dos);
}

void log(const std::string& utf8) { ui().log_only(utf8); }

// The current drive's root as a host path without a trailing separator ("" for "/").
std::string drive_root_host() {
  // Stripping the separators turns "/" into "", so that root + "/" is a correct prefix for the
  // host's root directory as well as for a deeper one.
  std::string host = platform::resolve_path(std::string(1, platform::current_drive()) + ":\\").host;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

// The host path of `dos` below `root`; empty when it lies elsewhere.
std::string rel_below(std::string_view dos, const std::string& root) {
  const platform::Resolved r = platform::resolve_path(dos);
  // The added "/" keeps a sibling out: with root "/mnt/c", the path "/mnt/cd/x" does not match.
  if (r.code != 0 || !r.host.starts_with(root + "/")) return {};
  return r.host.substr(root.size() + 1);
}

// The installation folder below the root into `folder`, left empty when it is missing or
// reached through a link; 0 or the code of a failed look.
int install_folder_below(const std::string& root, std::string& folder) {
  folder = rel_below(install_dir, root);
  platform::EntryKind kind = platform::EntryKind::unreachable;
  // A folder that is empty or more than one level below the root is not looked at; kind then stays
  // unreachable, and the folder is cleared with code 0.
  const int code = folder.empty() || folder.find('/') != std::string::npos
                       ? 0
                       : platform::entry_kind_below(root, folder, kind);
  if (kind != platform::EntryKind::folder) folder.clear();
  return code;
}

bool is_kept_or_journal(const std::string& base) {
  return base.starts_with(kept_prefix) || base == journal_name || base == committed_name;
}

// A journal line of a file below `folder`; a line written by anything else is no part of it.
bool valid_line(const std::string& line, const std::string& folder) {
  if (line.size() < 3 || (line[0] != 'K' && line[0] != 'N') || line[1] != ' ') return false;
  const std::string rel = line.substr(2);
  if (!rel.starts_with(folder + "/") || rel.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = rel.find('/', start);
    const std::string part =
        rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Empty, "." and ".." parts are refused so that a line cannot lead out of the installation
    // folder. The last part must not be a journal or kept name either, or undoing the line would
    // act on the journal's own files.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return !is_kept_or_journal(part);
    start = slash + 1;
  }
}

// The whole lines of a journal (a line cut by a full disk is not one).
std::vector<std::string> parse_journal(const std::string& bytes, const std::string& folder) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text after the last newline is dropped. That loses nothing, because keep_previous moves a file
  // only after its line was written whole.
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = bytes.substr(start, end - start);
    if (valid_line(line, folder)) lines.push_back(line);
  }
  return lines;
}

int append_line(const std::string& line) {
  ReplaceState& s = state;
  if (s.refusal != 0) return s.refusal;
  const KeepPending keep;
  const std::string bytes = line + "\n";
  const std::size_t written = platform::write_records(s.journal, bytes.data(), bytes.size());
  int code = platform::take_io_result();
  // The journal has a record size of 1, so the count is in bytes; a short count without a code is
  // treated as a full disk.
  if (code == 0 && written < bytes.size()) code = platform::disk_full;
  if (code != 0) {
    // The failure is remembered, so later calls of keep_previous give this code even for paths
    // already handled.
    s.refusal = code;
    log("journal of replaced program files not written (code " + std::to_string(code) +
        "): nothing more is written");
    return code;
  }
  s.lines.push_back(line);
  return 0;
}

// One line undone: the kept version back in its place, or the new file removed. 0 or a code.
int undo_line(const std::string& root, const std::string& line) {
  const std::string rel = line.substr(2);
  if (line[0] == 'N') {
    const int code = platform::unlink_below(root, rel);
    if (code == 0) log("rolled back: removed " + shown(rel));
    // The line is written before the new file exists, so a run stopped in between has nothing to
    // remove; a missing file counts as undone.
    return code == platform::file_not_found ? 0 : code;
  }
  platform::EntryKind kind;
  if (const int code = platform::entry_kind_below(root, kept_rel(rel), kind)) return code;
  // Without a kept version the file in its place is still the previous one.
  if (kind != platform::EntryKind::regular && kind != platform::EntryKind::held &&
      kind != platform::EntryKind::link)
    return 0;
  const int code = platform::rename_below(root, kept_rel(rel), base_of(rel));
  if (code == 0) log("rolled back: put back " + shown(rel));
  return code;
}

// The lines in reverse order, twice over what failed; 0 or the last code.
int undo_lines(const std::string& root, const std::vector<std::string>& lines) {
  std::vector<bool> done(lines.size(), false);
  int code = 0;
  for (int pass = 0; pass < 2; ++pass) {
    code = 0;
    for (std::size_t i = lines.size(); i-- > 0;) {
      if (done[i]) continue;
      const int c = undo_line(root, lines[i]);
      if (c == 0)
        done[i] = true;
      else
        code = c;
    }
    if (code == 0) break;
  }
  return code;
}

// Removes a file that may be gone already, trying twice; 0 or the code.
int remove_if_there(const std::string& root, const std::string& rel) {
  int code = platform::unlink_below(root, rel);
  if (code != 0 && code != platform::file_not_found) code = platform::unlink_below(root, rel);
  return code == platform::file_not_found ? 0 : code;
}

// After the commit: the kept versions removed; 0 or the last code.
int remove_kept(const std::string& root, const std::vector<std::string>& lines) {
  int code = 0;
  // A failure does not stop the loop, and a kept version already gone counts as removed, so an
  // interrupted clean-up can be repeated.
  for (const std::string& line : lines) {
    if (line[0] != 'K') continue;
    if (const int c = remove_if_there(root, kept_rel(line.substr(2)))) code = c;
  }
  return code;
}

// Completes one journal file of an interrupted run: forward when it is committed, else back.
int complete_journal(const std::string& root, const std::string& folder, std::string_view name) {
  const std::string rel = folder + "/" + std::string(name);
  const bool forward = name == committed_name;
  platform::EntryKind kind;
  if (const int code = platform::entry_kind_below(root, rel, kind)) return code;
  if (kind == platform::EntryKind::none) return 0;
  if (kind != platform::EntryKind::regular) {
    log("journal " + shown(rel) + " is no regular file: not used");
    return platform::access_denied;
  }
  std::string bytes;
  if (const int code = platform::read_below(root, rel, bytes, journal_max)) return code;
  const std::vector<std::string> lines = parse_journal(bytes, folder);
  log(std::string("an interrupted run found (") + shown(rel) +
      "): " + (forward ? "completing its replaced program files" : "rolling it back"));
  int code = forward ? remove_kept(root, lines) : undo_lines(root, lines);
  // The journal goes last, and only when its lines all succeeded. Until then a later start can run
  // them again: lines already dealt with find nothing to do and give 0.
  if (code == 0) code = remove_if_there(root, rel);
  log(code == 0 ? std::string(forward ? "the interrupted run is completed"
                                      : "the interrupted run is rolled back")
                : "the interrupted run cannot be completed (code " + std::to_string(code) +
                      "); its journal stays");
  return code;
}

int complete_below(const std::string& root, const std::string& folder) {
  const KeepPending keep;
  // The committed journal comes first; if it cannot be completed, the open one is left untouched.
  for (std::string_view name : {committed_name, journal_name})
    if (const int code = complete_journal(root, folder, name)) return code;
  return 0;
}

// Harmless after a commit or an earlier rollback, since roll_back_replacing returns at once when
// the state is not active.
void roll_back_at_exit() { roll_back_replacing(); }

}  // namespace

ReplaceState& replace_state() { return state; }

void reset_replace_state() { state = ReplaceState{}; }

void begin_replacing() {
  reset_replace_state();
  ReplaceState& s = state;
  // The root is fixed here from the current drive, so the target drive must be made current before
  // this call.
  s.root = drive_root_host();
  if (const int code = install_folder_below(s.root, s.folder)) {
    // With active still false, keep_previous returns this code for whatever path it is given,
    // which stops the writing.
    s.refusal = code;
    return;
  }
  // Here refusal stays 0, so keep_previous returns 0 and files are written without a journal,
  // unlike the failures around this case.
  if (s.folder.empty()) {
    log("program files cannot be put back on failure: " + to_utf8(std::string(install_dir)) +
        " is missing or reached through a link");
    return;
  }
  // Must come before the new journal is opened under the same name, which would destroy the
  // interrupted run's list of files to restore.
  if (const int code = complete_below(s.root, s.folder)) {
    s.refusal = code;
    return;
  }
  const KeepPending keep;
  platform::assign(s.journal, std::string(install_dir) + "\\" + std::string(journal_name), 1);
  platform::rewrite_replacing_link(s.journal);
  if (const int code = platform::take_io_result()) {
    s.refusal = code;
    log("journal of replaced program files cannot be made (code " + std::to_string(code) + ")");
    return;
  }
  s.active = true;
  platform::register_termination_handler(roll_back_at_exit);
}

int keep_previous(std::string_view dos) {
  ReplaceState& s = state;
  if (!s.active) return s.refusal;
  const std::string rel = rel_below(dos, s.root);
  // Paths outside the installation folder, or that cannot be resolved, are let through with 0 and
  // are not covered by a rollback.
  if (rel.empty() || !rel.starts_with(s.folder + "/")) return 0;
  // A newline in the name would split its journal line in two, and the journal's own names must
  // not be replaced as program files.
  if (rel.find('\n') != std::string::npos || is_kept_or_journal(base_of(rel)))
    return platform::access_denied;
  // A second call for the same path must not move it aside again: the file now there may be this
  // run's, and it would take the place of the real previous version.
  if (s.handled.count(rel) != 0) return s.refusal;
  platform::EntryKind kind;
  if (const int code = platform::entry_kind_below(s.root, rel, kind)) return code;
  int code = 0;
  if (kind == platform::EntryKind::none) {
    code = append_line("N " + rel);
  } else if (kind == platform::EntryKind::regular || kind == platform::EntryKind::link) {
    // The line goes before the rename. A stop between the two leaves a line without a kept
    // version, which undo_line passes over; in the other order a file would be moved aside with no
    // record of it.
    code = append_line("K " + rel);
    if (code == 0)
      code = platform::rename_below(s.root, rel, std::string(kept_prefix) + base_of(rel));
  } else if (kind == platform::EntryKind::unreachable) {
    log("not kept for a rollback: " + shown(rel) +
        " is reached through a link or a missing folder");
  }
  if (code == 0) s.handled.insert(rel);
  return code;
}

void put_back_previous(std::string_view dos) {
  ReplaceState& s = state;
  if (!s.active) return;
  const std::string rel = rel_below(dos, s.root);
  // Only a "K" line matches, so nothing happens for a file that was new. The line stays in the
  // list; a later undo or clean-up finds no kept version and passes over it.
  for (const std::string& line : s.lines)
    if (line == "K " + rel) {
      undo_line(s.root, line);
      return;
    }
}

bool commit_replacing() {
  ReplaceState& s = state;
  if (!s.active) return true;
  {
    const KeepPending keep;
    platform::close(s.journal);
    platform::clear_io_result();
  }
  const std::string rel = s.folder + "/" + std::string(journal_name);
  // This single rename decides the outcome. If it fails, active is still true, so the rollback
  // below does its full work.
  if (const int code = platform::rename_below(s.root, rel, std::string(committed_name))) {
    log("journal of replaced program files cannot be committed (code " + std::to_string(code) +
        ")");
    roll_back_replacing();
    return false;
  }
  // Cleared right after the rename, so that the termination handler cannot undo files that now
  // stand.
  s.active = false;
  // A failure here does not change the result, as the new files are in place. The committed
  // journal then stays, and the next start finishes the removal.
  int code = remove_kept(s.root, s.lines);
  if (code == 0) code = remove_if_there(s.root, s.folder + "/" + std::string(committed_name));
  log("program files replaced: " + std::to_string(s.lines.size()) + " files" +
      (code == 0 ? ""
                 : "; kept versions left for the next start (code " + std::to_string(code) + ")"));
  return true;
}

void roll_back_replacing() {
  ReplaceState& s = state;
  if (!s.active) return;
  // Cleared before the work begins, so the termination handler does not start a second rollback.
  s.active = false;
  const KeepPending keep;
  // Already closed when commit_replacing comes here after its failed rename.
  if (s.journal.is_open()) platform::close(s.journal);
  platform::clear_io_result();
  log("the run did not succeed: the previous program files are put back");
  int code = undo_lines(s.root, s.lines);
  if (code == 0) code = remove_if_there(s.root, s.folder + "/" + std::string(journal_name));
  log(code == 0 ? "the run is rolled back"
                : "the rollback is not complete (code " + std::to_string(code) +
                      "); the next start completes it");
}

int complete_interrupted_run() {
  // Works on local values and leaves the shared state alone, so it neither needs begin_replacing
  // nor opens a journal for a new run.
  const std::string root = drive_root_host();
  std::string folder;
  if (const int code = install_folder_below(root, folder)) return code;
  return folder.empty() ? 0 : complete_below(root, folder);
}
