// The medium maker's own drive table in a scratch folder: drive letters linked to the caller's
// folders or to folders of the tool's own, and a message catalogue on drive T:. The caller's
// folders are never replaced, only read or written into.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class ToolDrives {
 public:
  ToolDrives() = default;
  ToolDrives(const ToolDrives&) = delete;
  ToolDrives& operator=(const ToolDrives&) = delete;
  ~ToolDrives();  // removes the scratch folder: the links, not what they name

  // Makes the scratch folder and installs its drive table; false when it cannot.
  bool open();
  // A folder of the tool's own below the scratch folder, made with its parents; empty on failure.
  std::filesystem::path folder(const std::string& relative);
  bool link(const std::filesystem::path& target, const std::filesystem::path& at);
  bool set_drive(char letter, const std::filesystem::path& root);
  // Opens the catalogue \WTELMORD\TDB\text.txt below `data_drive` when it holds a whole one, else
  // the tool's own; messages then come with their texts.
  void open_messages(const std::filesystem::path& data_drive);

 private:
  std::filesystem::path root_;
};

// The entry below `root` that a root-relative DOS path ("\\WTELMORD\\TMR\\") names, as the program
// finds it (platform::find_below); empty when a part is missing.
std::filesystem::path find_ignoring_case(const std::filesystem::path& root, std::string_view dos_path);

// Takes the lock that the setup takes on its installation folder, here on `folder`, held until
// the tool ends: two runs that write into one folder, of the tool or the setup, never interleave.
// Empty, or why it was not taken (the folder named).
std::string lock_for_writing(const std::filesystem::path& folder);
// Removes the lock file that lock_for_writing left in `folder`, the lock still held: a folder
// the tool made for the caller holds only what was asked for. Empty, or why not.
std::string remove_lock_file(const std::filesystem::path& folder);
