// Files below a host folder reached without following links: every folder on the way is entered
// with O_NOFOLLOW, so that a link put into the tree cannot send a removal or rename elsewhere.
// Paths are relative to the folder ("WTELMORD/TDB/text.txt"); "." and ".." are refused. The
// folder "/" is given as "". Each call counts one file operation (fault.h).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class EntryKind {
  none,         // nothing of that name
  regular,      // a regular file
  held,         // a regular file that another open file description holds a lock on
  link,         // a symbolic link (not followed)
  folder,       // a folder
  other,        // a FIFO, a device, a socket
  unreachable,  // a folder on the way is missing, a link or no folder
};
// What `rel` is; 0, or the code of a failed look (then `kind` is unreachable).
int entry_kind_below(const std::string& root, const std::string& rel, EntryKind& kind);
// Gives the entry `rel` (a file or a link) the name `new_name` in its own folder, replacing what
// has that name; 0 or a code.
int rename_below(const std::string& root, const std::string& rel, const std::string& new_name);
// Removes the file or link `rel`; 0 or a code (2 when there is none).
int unlink_below(const std::string& root, const std::string& rel);
// A whole regular file (never a link) of at most `max_size` bytes; 0 or a code.
int read_below(const std::string& root, const std::string& rel, std::string& out,
               std::size_t max_size);

}  // namespace platform
