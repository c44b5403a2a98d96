// Files read once and kept: a checked file is the file that is read later, even when its name is
// given to another file in between. Also the small host-path reads of the checks (keys, lists).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace platform {

using ByteSink = std::function<void(const uint8_t* data, std::size_t size)>;

// Reads the regular file at the host path `host` (links followed) from start to end through
// `sink`, one large block at a time, and keeps it open until the file state is reset. Later
// openings of that host path (reset) open this very file, never another one put under its name,
// and fail with code 5 when it has been touched since: written, or unlinked (which a rename of
// another file over its name does), as its size and times tell. 0, or a code: 2/3 missing, 5 not a regular file or written while
// it was read, or the read's error.
int read_and_keep(const std::string& host, const ByteSink& sink);
// The same read without keeping the file.
int read_through(const std::string& host, const ByteSink& sink);
// Keeps the regular file at host path `from`, opened without following a link at its last
// component and without reading it, as the file that later openings of the host path `as` read
// (reset, reset_no_link): another's file handed to the engines under a name of their drives,
// read in place. 0, or a code: 5 a link or not a regular file, 2/3 missing.
int keep_file_as(const std::string& from, const std::string& as);
// For reset() and reset_no_link(): -1 when `host` is not kept; else a new descriptor of the kept
// file positioned at its start, or -(code) when it cannot be given.
int open_kept_file(const std::string& host);
// A whole regular host file of at most `max_size` bytes; 0 or a code (5 also for a larger file).
// With `others_may_write`, also whether someone besides this user and root may change the file.
int read_host_file(const std::string& host, std::string& out, std::size_t max_size,
                   bool* others_may_write = nullptr);
// A host path (links followed) as a file the program trusts sees it.
struct HostEntry {
  int code = 0;  // 0, 2 when nothing is there, or the code of the failure (3 a file on the way)
  bool folder = false;
  // Another user than this one and root owns it, or its group or others may write it.
  bool others_may_write = false;
};
HostEntry host_entry(const std::string& host);
// Whether anything (a file, a folder, a FIFO) answers to the host path, links followed.
bool host_path_exists(const std::string& host);
// Opens the folder `relative` ("WTELMORD/TDB"; empty: `root` itself) below the host folder
// `root`, every part of `relative` without following a link, so that a link put in a part's place
// cannot send a run that changes the folder elsewhere. A descriptor for close_folder, or -(code):
// 5 a part is a link, ".", ".." or empty, 3 a part is no folder, 2 a part is missing.
int open_folder_below(const std::string& root, const std::string& relative);
void close_folder(int fd);
// A host path that leads to the folder `fd` names (open_folder_below) itself, whatever is put
// under that folder's name later: paths below it reach the folder that was opened.
std::string held_folder_path(int fd);
// Whether the host path names a symbolic link itself.
bool host_path_is_link(const std::string& host);
// Whether this process may write into the host folder (create, replace and remove its entries).
bool host_folder_writable(const std::string& host);
// Renames a host file over another in one step (a link at `to` is replaced); 0 or a code.
int rename_host_file(const std::string& from, const std::string& to);
// Removes the file `relative` ("TDB/text.txt", a link itself, not its target) below the host
// folder `root`. A folder on the way that is a link is not followed: the removal is refused, so
// that a link put into the folder cannot send it elsewhere. 0 or a code.
int remove_file_below(const std::string& root, const std::string& relative);
// Removes a folder when it is empty; 0 or a code.
int remove_host_folder(const std::string& host);
// The regular files below a host folder, as paths relative to it joined by "/", sorted; links
// to folders are not entered.
void host_tree_files(const std::string& host, std::vector<std::string>& paths);
// The names of the regular files (links followed) in a host folder, but a folder lock file; 0 or a
// code.
int host_folder_files(const std::string& host, std::vector<std::string>& names);

}  // namespace platform

namespace platform {
// The folder of trusted minisign keys: TELMOR_TRUSTED_KEYS when set, else /etc/telmor/trusted-keys.
std::string trusted_keys_folder();
}  // namespace platform
