// Folders, file existence, directory search, free space and file times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

int make_dir(std::string_view dos_path);  // 0 or a code; an existing folder gives 5
bool file_exists(std::string_view dos_path);
// Deletes a file by name; returns 0 or a code.
int erase_file(std::string_view dos_path);
// Renames a file over another in one step (a link at `to` is replaced, not followed); 0 or a code.
int rename_file(std::string_view from_dos, std::string_view to_dos);
// Forces a folder's entries (creations, renames) to stable storage; 0 or a code. A file system
// that cannot flush a folder at all (EINVAL, ENOTSUP: several network and FUSE file systems)
// is not an error: there is nothing to wait for.
int sync_folder(std::string_view dos_folder);
// Tests: the errno value (0 for success) that the folder flush gets instead of the file
// system's answer; a negative value gives the real answer back.
void set_folder_flush_answer(int errno_value);

// Takes an exclusive lock on the folder that the DOS path names, held until the process ends, so
// that runs of any user that lock the same folder exclude each other. The lock is a flock on the
// folder's file folder_lock_name, made when missing with the folder's owner and group, readable
// and writable only by the classes that may write the folder: a user who can only read the folder
// can neither open nor hold it (a flock on the folder itself needs only read access). The file
// stays when the lock ends. 0 (taken, or held by this process already), 32 when another process
// holds it, 5 when it cannot be opened for writing or is no regular file (a link, a FIFO), or the
// code of another failure (19 on a read-only drive).
constexpr const char* folder_lock_name = ".telmor.lock";
int lock_folder(std::string_view dos_path);
// Tests: lets go of the locks lock_folder took.
void release_folder_locks();

// Attribute mask of a directory search.
constexpr int attr_read_only = 0x01;
constexpr int attr_hidden = 0x02;
constexpr int attr_system = 0x04;
constexpr int attr_directory = 0x10;
constexpr int attr_archive = 0x20;
constexpr int attr_any_file = 0x3F;

struct DirEntry {
  std::string name;     // as stored on the disk
  int64_t mtime = 0;    // seconds since the epoch
  int attr = 0;
};
// Searches "folder\pattern" (DOS wildcards * and ?, "*.*" = all, letter case ignored). Plain files
// are always admitted; folders only with attr_directory, names beginning with "." only with
// attr_hidden. Returns 0 (found), 2 (nothing matched) or 3/21 (no such folder or drive).
int find_entries(std::string_view dos_pattern, int attr_mask, std::vector<DirEntry>& out);
// Whether "folder\name" names a file or folder (a plain file counts), letter case ignored; a
// case-sensitive disk may hold both spellings, which count once.
bool entry_exists(std::string_view dos_path);
bool dos_pattern_match(std::string_view pattern, std::string_view name);
// Names of every entry of a folder (links and folders included, "." and ".." not) in
// Windows-1252, as find_entries gives them, in no particular order: one read of the folder, no
// look at the entries.
int folder_names(std::string_view dos_folder, std::vector<std::string>& out);

// Available bytes on a drive (-1 when it cannot be determined).
int64_t free_space(char drive);
// Tests: a fixed free-space value per drive (negative: no override).
void set_free_space_override(char drive, int64_t bytes);
void clear_free_space_overrides();
// For tests driving the real programs: TELMOR_FREE_SPACE="D=9999999,E=0" fixes the free space
// that those drives report, as a nearly full disk would.
void apply_free_space_from_environment();

// Local time as "dd.mm.yyyy hh:mm:ss".
std::string date_time_text(int64_t mtime);

}  // namespace platform
