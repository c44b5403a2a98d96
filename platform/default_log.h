// The run log of runs that name none: $XDG_STATE_HOME/telmor/setup.log, by default
// ~/.local/state/telmor/setup.log, kept to a bounded size.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The log grows to this size before its oldest runs are dropped.
constexpr std::size_t default_log_limit = 1024 * 1024;

// The path ($XDG_STATE_HOME when it is absolute, else .local/state of the home the drive table
// hangs off: program_home(), never $HOME of whoever started the process); empty when there is no
// home.
std::string default_log_path();
// Makes the log's missing folders, each 0700; a log folder that is not this user's alone, or a
// log of another user, is refused. When the log has grown beyond `limit` bytes, its oldest runs
// are dropped: what is left starts at a run's first line and holds at most half the limit (the
// newest lines), and only that part is read. The file is replaced, never written through a link.
// Returns an empty string, or what went wrong.
std::string prepare_default_log(const std::string& path, std::size_t limit = default_log_limit);

}  // namespace platform
