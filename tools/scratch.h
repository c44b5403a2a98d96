// Temporary files and folders of a run. A helper process removes the ones still registered when
// the tool ends in any way, a kill included: it waits for the end of a pipe that only the tool
// holds open, and the end of a process closes its pipes.
#pragma once

#include <filesystem>
#include <string>

// A new private folder "PREFIX-XXXXXX" in `parent` (the temporary folder when empty), registered;
// an empty path when it cannot be made.
std::filesystem::path scratch_folder(const std::string& prefix, const std::filesystem::path& parent = {});
// Registers a path this run made and must not leave behind; false when no helper can watch it.
bool scratch_add(const std::filesystem::path& p);
// A backup folder in which this run may replace a set: when the tool ends, a set left half
// swapped gets its kept files back (put_back_kept_sets_in). False when no helper can watch it.
bool scratch_put_back_sets(const std::filesystem::path& folder);
// The backup of the folder ended in an orderly way (the engine put back what it had kept aside).
void scratch_sets_settled(const std::filesystem::path& folder);
// The path was removed or renamed into place: the helper must leave it alone.
void scratch_drop(const std::filesystem::path& p);
// Ends the helper and waits for it; what is still registered is removed by then.
void scratch_finish();
