// The checksum list SHA256SUMS of a medium folder, written by every command that makes or
// changes a medium.
#pragma once

#include <filesystem>
#include <string>

// Lists every regular file of `folder` (but the list and its signature) in SHA256SUMS, sorted by
// name, in sha256sum's format. A signature SHA256SUMS.minisig of an earlier list no longer fits
// and is removed. Empty string, or why the list was not written.
std::string write_medium_sums(const std::filesystem::path& folder);
// The same, only when `folder` holds a list already (a set written into a finished medium).
std::string refresh_medium_sums(const std::filesystem::path& folder);
