// Drive table, current drive and folders, and the resolution of DOS paths to host paths.
#include "platform/drives.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/cp1252.h"
#include "platform/drive_probe.h"
#include "platform/file_state.h"
#include "platform/folder_entries.h"
#include "platform/io_result.h"
#include "platform/private_folders.h"

namespace platform {

namespace {

DriveState state;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Applies "." and ".." to components; ".." never climbs above the root.
void normalise(std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  parts.swap(out);
}

std::string join_dos(char drive, const std::vector<std::string>& parts) {
  std::string s(1, drive);
  s += ":\\";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) s += '\\';
    s += parts[i];
  }
  return s;
}

std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) == nullptr) return {};
  return buf;
}

bool under_root(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// The working folder (or the given start folder) becomes the current drive and folder. An error
// text when it has no drive path: another folder (a drive's root, a folder of a similar name) must
// never stand in for it.
std::string set_current_from_cwd(const std::string& start_folder) {
  state.cur_drive = 'C';
  for (auto& f : state.folders) f.clear();
  char buf[PATH_MAX];
  if (!start_folder.empty()) {
    struct stat st;
    if (realpath(start_folder.c_str(), buf) == nullptr || stat(buf, &st) != 0 || !S_ISDIR(st.st_mode))
      return "Der Ordner " + start_folder + " (--medium) ist nicht vorhanden.";
  } else if (getcwd(buf, sizeof buf) == nullptr) {
    return "Der Startordner ist nicht mehr vorhanden (Laufwerkstabelle " + state.table + ").";
  }
  std::string dos = dos_path_of_host(buf);
  if (dos.empty())
    return "Der Startordner " + std::string(buf) +
           " liegt auf keinem Laufwerk der Laufwerkstabelle " + state.table +
           " oder sein Name ist in Windows-1252 nicht darstellbar.";
  state.cur_drive = dos[0];
  state.folders[state.cur_drive - 'A'] = split(dos.substr(2));
  return {};
}

// The first table: C: on a folder beside it, Z: on the root. Made whole under a temporary name
// and then renamed, so that a kill halfway leaves no table without its drives; a table another
// run made meanwhile is taken as it is.
bool make_default_table(const std::string& base, const std::string& table) {
  if (!make_private_folders(base + "/drive_c")) return false;
  std::string temp = table + ".new-XXXXXX";
  if (mkdtemp(temp.data()) == nullptr) return false;
  const bool made = symlink("../drive_c", (temp + "/c:").c_str()) == 0 && symlink("/", (temp + "/z:").c_str()) == 0 &&
                    rename(temp.c_str(), table.c_str()) == 0;
  if (made) return true;
  unlink((temp + "/c:").c_str());
  unlink((temp + "/z:").c_str());
  rmdir(temp.c_str());
  struct stat st;
  return lstat(table.c_str(), &st) == 0;
}

}  // namespace

std::string init_drives(const std::string& start_folder) {
  state.known_roots = {};
  const char* env = std::getenv("TELMOR_DRIVES");
  if (env != nullptr && *env != '\0') {
    struct stat st;
    const std::string named = "Die Laufwerkstabelle " + std::string(env) + " (TELMOR_DRIVES) ";
    if (stat(env, &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return named + "fehlt.";
      if (errno == ELOOP) return named + "ist ein Verweis, der im Kreis führt.";
      return named + "kann nicht gelesen werden.";
    }
    if (!S_ISDIR(st.st_mode)) return named + "ist kein Ordner.";
    state.table = env;
  } else {
    const std::string base = default_data_folder();
    if (base.empty())
      return "Kein Ordner für die Laufwerkstabelle: der Benutzer hat keinen Heimatordner in der "
             "Benutzerdatenbank (oder setzen Sie TELMOR_DRIVES).";
    state.table = base + "/drives";
    struct stat st;
    if (lstat(state.table.c_str(), &st) != 0) {
      if (!make_default_table(base, state.table))
        return "Die Laufwerkstabelle " + state.table + " kann nicht angelegt werden.";
    } else if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
      // A table that another user may change chooses where this user's data goes.
      return "Die Laufwerkstabelle " + state.table +
             " gehört nicht diesem Benutzer allein und wird nicht benutzt.";
    }
  }
  return set_current_from_cwd(start_folder);
}

std::string user_home() {
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  while (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return {};
  return found->pw_dir;
}

std::string program_home() {
  std::string home = user_home();
  if (!home.empty()) return home;
  // A user the password database does not know (a container's numeric user): HOME only when it
  // is a folder of this user's that no one else may write.
  const char* env = std::getenv("HOME");
  struct stat st;
  if (env == nullptr || env[0] != '/' || stat(env, &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return {};
  return env;
}

std::string default_data_folder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/telmor";
  const std::string home = program_home();
  if (home.empty()) return {};
  return (home == "/" ? "" : home) + "/.local/share/telmor";
}

DriveState& drive_state() { return state; }

void reset_drive_state() {
  std::string table = std::move(state.table);
  std::array<KnownRoot, 26> roots = std::move(state.known_roots);
  state = DriveState{};
  state.table = std::move(table);
  state.known_roots = std::move(roots);
}

void use_drive_table(const std::string& dir) {
  state = DriveState{};
  state.table = dir;
}

const std::string& drive_table_dir() { return state.table; }

DriveRoot drive_root(char letter) {
  DriveRoot r;
  if (!is_letter(letter)) {
    r.code = path_not_found;
    return r;
  }
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  std::string link = state.table + "/" + lower + ":";
  KnownRoot& known = state.known_roots[upper_ascii(letter) - 'A'];
  struct stat st;
  if (stat(link.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    // No link for the letter, or a link to nothing usable.
    known = {};
    r.code = lstat(link.c_str(), &st) != 0 ? path_not_found : not_ready;
    return r;
  }
  struct stat at_known;
  if (!known.path.empty() && known.dev == st.st_dev && known.ino == st.st_ino &&
      stat(known.path.c_str(), &at_known) == 0 && at_known.st_dev == st.st_dev &&
      at_known.st_ino == st.st_ino) {
    r.path = known.path;
    return r;
  }
  r.path = canonical(link);
  if (r.path.empty() || stat(r.path.c_str(), &at_known) != 0 || !S_ISDIR(at_known.st_mode)) {
    known = {};
    r.path.clear();
    r.code = not_ready;
    return r;
  }
  known = KnownRoot{r.path, at_known.st_dev, at_known.st_ino};
  return r;
}

bool drive_mapped(char letter) {
  if (!is_letter(letter)) return false;
  const std::string link =
      state.table + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) + ":";
  struct stat st;
  return lstat(link.c_str(), &st) == 0;
}

std::string mapped_drives_from_c() {
  std::string letters;
  for (char letter = 'C'; letter <= 'Z'; ++letter)
    if (drive_mapped(letter)) letters += letter;
  return letters;
}

namespace {

void append_host(std::string& host, const std::string& name) {
  if (host != "/") host += '/';
  host += name;
}

// The entry of folder `dir` that differs from `name` in letter case alone (the first by byte
// order when there are several), or "" when there is none.
std::string spelled_in_folder(const std::string& dir, const std::string& name) {
  const int fd = open_folder_entries(dir.c_str());
  if (fd < 0) return {};
  const std::string wanted = upper_ascii(name);
  std::string found;
  each_folder_entry(fd, [&](const char* entry_name, unsigned char) {
    const std::string entry = entry_name;
    if (upper_ascii(entry) == wanted && (found.empty() || entry < found)) found = entry;
  });
  ::close(fd);
  return found;
}

// From `first` on, each component as the disk spells it, as long as one matches. With
// `first_missing` the caller has seen that the first is not there as spelled.
void match_from(std::string& host, const std::vector<std::string>& names, std::size_t first,
                bool first_missing = false) {
  bool exists = true;
  for (std::size_t k = first; k < names.size(); ++k) {
    std::string name = names[k];
    if (exists) {
      std::string found =
          k == first && first_missing ? spelled_in_folder(host, name) : match_entry(host, name);
      if (found.empty())
        exists = false;
      else
        name = found;
    }
    append_host(host, name);
  }
}

bool entry_exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

// Most paths name entries that exist as spelled, or a new entry in a folder that does: one
// lstat of the whole path, or of its folder, then stands for one per component. The result is
// the same either way, as an exact name is what the matching of a component keeps.
std::string host_path(const std::string& root, const std::vector<std::string>& dos_parts) {
  std::string host = root;
  for (const auto& part : dos_parts) append_host(host, to_utf8(part));
  if (dos_parts.empty() || entry_exists(host)) return host;

  std::vector<std::string> names;
  names.reserve(dos_parts.size());
  for (const auto& part : dos_parts) names.push_back(to_utf8(part));
  host = root;
  for (std::size_t k = 0; k + 1 < names.size(); ++k) append_host(host, names[k]);
  if (names.size() > 1 && entry_exists(host)) {
    match_from(host, names, names.size() - 1, true);
    return host;
  }
  host = root;
  match_from(host, names, 0, names.size() == 1);
  return host;
}

}  // namespace

Resolved resolve_path(std::string_view dos_path) {
  Resolved r;
  std::string_view rest = dos_path;
  char drive = state.cur_drive;
  if (rest.size() >= 2 && rest[1] == ':' && is_letter(rest[0])) {
    drive = upper_ascii(rest[0]);
    rest.remove_prefix(2);
  }
  r.drive = drive;
  std::vector<std::string> parts;
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) parts = state.folders[drive - 'A'];
  for (auto& p : split(rest)) parts.push_back(p);
  normalise(parts);
  r.dos = join_dos(drive, parts);

  DriveRoot root = drive_root(drive);
  if (root.code != 0) {
    r.code = root.code;
    return r;
  }
  r.host = host_path(root.path, parts);
  apply_pinned_path(r);
  return r;
}

std::string match_entry(const std::string& dir, const std::string& name) {
  struct stat st;
  if (lstat((dir + "/" + name).c_str(), &st) == 0) return name;
  return spelled_in_folder(dir, name);
}

std::string find_below(const std::string& root, std::string_view dos_path) {
  std::string host = root;
  for (const auto& part : split(dos_path)) {
    const std::string found = match_entry(host, to_utf8(part));
    if (found.empty()) return {};
    host += (host.empty() || host.back() == '/' ? "" : "/") + found;
  }
  return host;
}

std::string current_dir() {
  return join_dos(state.cur_drive, state.folders[state.cur_drive - 'A']);
}

char current_drive() { return state.cur_drive; }

int set_current_dir(std::string_view dos_path) {
  Resolved r = resolve_path(dos_path);
  if (r.code != 0) return r.code;
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) return code_from_errno(errno) == file_not_found ? path_not_found : code_from_errno(errno);
  if (!S_ISDIR(st.st_mode)) return path_not_found;
  state.cur_drive = r.drive;
  state.folders[state.cur_drive - 'A'] = split(r.dos.substr(2));
  return 0;
}

namespace {

// The drive table's entry for `letter`.
std::string link_of(char letter) {
  return state.table + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) +
         ":";
}

// `candidate` is `path` itself or one of the folders above it.
bool on_path(const std::string& candidate, const std::string& path) { return under_root(path, candidate); }

// The root of drive `letter` when it is `path` (a canonical folder) or a folder above it, else
// empty. The drive's link is followed one name at a time, and only names on the way to `path` are
// taken as they stand; a name beside it is read as a link, never looked into, so that a drive
// whose file system does not answer (a network mount with its server gone) holds nobody up when
// the folder lies elsewhere. A drive that can only be told by looking at it as a whole sets
// `look` (and gives empty).
std::string root_on_path(char letter, const std::string& path, const std::string& table,
                         bool& look) {
  const std::string link = link_of(letter);
  char buf[PATH_MAX];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n < 0) {
    // A folder standing in the table is a root of its own.
    if (errno != EINVAL) return {};
    const std::string root = canonical(link);
    return !root.empty() && on_path(root, path) ? root : std::string();
  }
  std::vector<std::string> rest;
  std::string at = table;
  int links = 0;
  for (;;) {
    buf[n] = '\0';
    std::vector<std::string> parts = split(std::string_view(buf, static_cast<std::size_t>(n)));
    if (buf[0] == '/') at = "/";
    rest.insert(rest.begin(), parts.begin(), parts.end());
    n = -1;
    while (!rest.empty()) {
      const std::string name = rest.front();
      rest.erase(rest.begin());
      if (name == ".") continue;
      if (name == "..") {
        const std::size_t slash = at.rfind('/');
        at = slash == 0 || slash == std::string::npos ? "/" : at.substr(0, slash);
        continue;
      }
      const std::string next = at == "/" ? "/" + name : at + "/" + name;
      if (on_path(next, path)) {
        at = next;
        continue;
      }
      n = readlink(next.c_str(), buf, sizeof buf - 1);
      if (n >= 0) {
        if (++links > 40) return {};
        break;
      }
      if (errno != EINVAL || rest.empty()) return {};
      // Below a folder beside the path a link may still lead back onto it.
      look = true;
      return {};
    }
    if (n < 0) return at;
  }
}

}  // namespace

std::string dos_path_of_host(const std::string& host_dir) {
  std::string path = canonical(host_dir);
  if (path.empty()) return {};
  const std::string table = canonical(state.table);
  // Compared as text, so the roots must be resolved afresh: a known root may still lead to its
  // folder through a link that came later.
  state.known_roots = {};
  std::string on[26];
  std::string to_look_at;
  for (char c = 'A'; c <= 'Z'; ++c) {
    bool look = false;
    on[c - 'A'] = root_on_path(c, path, table, look);
    if (look) to_look_at += c;
  }
  // The drives that can only be told by looking at them as a whole are looked at all at once,
  // each by a child that is left behind when its drive does not answer.
  const std::vector<int> answers = probe_drives(
      to_look_at,
      [&](char c) {
        const std::string root = canonical(link_of(c));
        return !root.empty() && on_path(root, path) ? 1 : 0;
      },
      2000);
  for (std::size_t i = 0; i < to_look_at.size(); ++i)
    if (answers[i] == 1) on[to_look_at[i] - 'A'] = canonical(link_of(to_look_at[i]));
  char best = 0;
  std::size_t best_len = 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (on[c - 'A'].empty()) continue;
    DriveRoot root = drive_root(c);
    if (root.code != 0 || !under_root(path, root.path)) continue;
    std::size_t len = root.path == "/" ? 0 : root.path.size();
    if (best == 0 || len > best_len) {
      best = c;
      best_len = len;
    }
  }
  if (best == 0) return {};
  // A name that Windows-1252 cannot hold would come back with "?" and name another folder; so
  // would one holding what a DOS path reads as a separator or a wildcard.
  const std::string rest = path.substr(best_len);
  if (rest.find_first_of("\\:*?") != std::string::npos) return {};
  std::vector<std::string> parts;
  for (auto& p : split(rest)) {
    parts.push_back(cp1252(p));
    if (to_utf8(parts.back()) != p) return {};
  }
  return join_dos(best, parts);
}

void pin_path(std::string_view dos_path, const std::string& host) {
  const std::string dos = upper_ascii(resolve_path(dos_path).dos);
  auto& pinned = file_state().pinned_paths;
  std::erase_if(pinned, [&dos](const PinnedPath& p) { return p.dos == dos; });
  pinned.push_back({dos, host});
}

void apply_pinned_path(Resolved& r) {
  const auto& pinned = file_state().pinned_paths;
  if (pinned.empty()) return;
  const std::string dos = upper_ascii(r.dos);
  for (const PinnedPath& p : pinned) {
    if (p.dos != dos) continue;
    r.host = p.host;
    if (p.host.empty()) r.code = file_not_found;
    return;
  }
}

}  // namespace platform
