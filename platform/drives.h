// Drive letters and DOS paths. A drive table is a folder of symbolic links "c:" .. "z:", each
// naming the directory that is that drive's root. Every path the program uses is a DOS path
// ("\WTELMORD\TMR\stamm.dat", "D:xxx", "C:\\WSICH-TELMORD") resolved here to a host path.
#pragma once

#include <sys/types.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The last resolved root of a drive and the folder it named. Used again only while the drive's
// link and that path still lead to the same folder: resolving every link of a deep path on each
// file operation costs more than the operation itself.
struct KnownRoot {
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
};

// State of the drives: the table, the current drive and each drive's current folder. One
// instance, reached through drive_state().
struct DriveState {
  std::string table;  // the folder of links "c:" .. "z:"
  char cur_drive = 'C';
  // Current folder of each drive A..Z, as DOS components below its root.
  std::array<std::vector<std::string>, 26> folders;
  std::array<KnownRoot, 26> known_roots;
};

DriveState& drive_state();
// The home of the effective user as the password database names it (never $HOME, which whoever
// starts the process may set); empty when the user has none.
std::string user_home();
// The home the program keeps a user's folders in: user_home(), or for a user the password
// database does not know $HOME, when that is a folder of the user's that others may not write;
// empty when none.
std::string program_home();
// Where the program keeps a user's drives: $XDG_DATA_HOME/telmor when that is an absolute path,
// else ~/.local/share/telmor of program_home(); empty when none.
std::string default_data_folder();
// Back to the table's start: drive C current, every drive at its root. The table stays, and so do
// the roots found in it: each is checked again on its next use.
void reset_drive_state();

// Opens the drive table: $TELMOR_DRIVES, else the folder "drives" of default_data_folder()
// (created 0700 on first use with c: -> ../drive_c and z: -> /; one that is not this user's alone
// is refused). Sets the current drive and folder from the process's working
// directory, or from `start_folder` (a host folder) when one is given. Returns an empty string, or
// an error text when the table cannot be used or the folder has no drive path.
std::string init_drives(const std::string& start_folder = {});
// Uses the given folder as the drive table (tests); the current drive becomes C at its root.
void use_drive_table(const std::string& dir);
const std::string& drive_table_dir();

// Host directory of a drive's root; code 0, 3 (no link for the letter) or 21 (link to nothing).
struct DriveRoot {
  int code = 0;
  std::string path;
};
DriveRoot drive_root(char letter);
// True when the drive table names the drive (a link or a folder for its letter). Only the table
// is looked at, never the drive.
bool drive_mapped(char letter);
// The letters from C to Z that the drive table names, in order (the drives a scan looks at).
std::string mapped_drives_from_c();

struct Resolved {
  int code = 0;        // 0, or the code the failed resolution gives (3, 21; 2 pinned to nothing)
  std::string host;    // absolute host path (when code is 0)
  char drive = 0;      // upper-case drive letter
  std::string dos;     // normalised DOS path, "D:\WTELMORD\TMR\STAMM.DAT"
};
// Resolves a DOS path against the current drive and the drives' current folders. Repeated
// separators collapse, "." is dropped, ".." stops at the root; existing components are matched
// without regard to letter case (match_entry), a missing one is taken as given. A pinned path
// (pin_path) gives its pinned host path.
Resolved resolve_path(std::string_view dos_path);
// Pins the DOS path `dos_path` to the host path `host`: from here on every resolution of that
// path (letter case aside) gives `host`, whatever is put under the path's name later, and an empty
// `host` makes the path name nothing (code 2). A checked medium is read by the names it was
// checked by: a file that appears later under another letter case, or under a name that was
// missing at the check, is never read.
void pin_path(std::string_view dos_path, const std::string& host);
// Within resolve_path: the pinned host path of `r.dos`, or code 2 when it is pinned to nothing.
void apply_pinned_path(Resolved& r);

// The entry of the host folder `dir` that `name` names without regard to letter case: the exact
// name when it is there, else the first match in byte order, so that the answer never depends on
// the folder's order. Empty when none matches. Every lookup that ignores letter case comes here.
std::string match_entry(const std::string& dir, const std::string& name);
// The host path below `root` that a root-relative DOS path ("\WTELMORD\TMR") names, each part
// found by match_entry; empty when a part is missing.
std::string find_below(const std::string& root, std::string_view dos_path);

// The current drive's letter and folder as text, "C:\" or "D:\WTELMORD".
std::string current_dir();
char current_drive();
// Makes a folder (normally a drive root, "D:\") the current directory; returns 0 or a code.
int set_current_dir(std::string_view dos_path);
// Expresses a host directory as a DOS path through the drive with the longest matching root;
// empty when no drive holds it or a name in it cannot be written in Windows-1252.
std::string dos_path_of_host(const std::string& host_dir);

}  // namespace platform
