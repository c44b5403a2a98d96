// Whole host files for the medium maker (the setup itself reaches files only through platform/).
#pragma once

#include <filesystem>
#include <string>

bool read_host_file(const std::filesystem::path& path, std::string& out);
// Written beside the target and renamed, so that a failed run never leaves half a file.
bool write_host_file(const std::filesystem::path& path, const std::string& bytes);
