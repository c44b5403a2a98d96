// The medium maker's drive table and message catalogue.
#include "tools/tool_drives.h"

#include <system_error>

#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/constants.h"
#include "runtime/text.h"
#include "tools/host_files.h"
#include "tools/own_catalogue.h"
#include "tools/scratch.h"

namespace fs = std::filesystem;

// Builds a drive table of symbolic links in a scratch folder, so that platform calls which take
// drive letters work on host folders. open() has to come first, because folder and set_drive build
// their paths on root_. open_messages then gives T: a catalogue, linked from the caller's data if
// that one opens and encoded from the built-in source otherwise. The free functions find entries
// by DOS path, lock a folder as L: and delete its lock file.
fs::path find_ignoring_case(const fs::path& root, std::string_view dos_path) {
  return platform::find_below(root.string(), dos_path);
}

ToolDrives::~ToolDrives() {
  if (root_.empty()) return;
  // The catalogue opened on T: lies below root_, so it is closed before the folder goes.
  close_catalogue();
  std::error_code ec;
  fs::remove_all(root_, ec);
  // Dropped after the removal, so a kill during remove_all still finds the folder registered with
  // the helper.
  scratch_drop(root_);
}

bool ToolDrives::open() {
  root_ = scratch_folder("telmor-medium");
  if (root_.empty() || folder("drives").empty()) return false;
  platform::use_drive_table((root_ / "drives").string());
  return true;
}

fs::path ToolDrives::folder(const std::string& relative) {
  std::error_code ec;
  fs::create_directories(root_ / relative, ec);
  // create_directories also returns false for a folder that already exists, so ec decides, not the
  // result.
  return ec ? fs::path() : root_ / relative;
}

bool ToolDrives::link(const fs::path& target, const fs::path& at) {
  std::error_code ec;
  // A relative target would be resolved from the link's own folder, hence the absolute path.
  fs::create_symlink(fs::absolute(target), at, ec);
  return !ec;
}

bool ToolDrives::set_drive(char letter, const fs::path& root) {
  return link(root, root_ / "drives" / (std::string(1, letter) + ":"));
}

void ToolDrives::open_messages(const fs::path& data_drive) {
  const fs::path messages = folder("messages");
  if (messages.empty() || !set_drive('t', messages)) return;
  const fs::path own =
      data_drive.empty() ? fs::path() : find_ignoring_case(data_drive, catalogue_path);
  if (!own.empty() && regular_file_problem(own).empty() && link(own, messages / "text.txt")) {
    open_catalogue("T:\\");
    if (catalogue_state().catalogue_ok) return;
  }
  close_catalogue();
  std::error_code ec;
  // This takes away the link, not the caller's catalogue behind it, and frees the name for the
  // tool's own file.
  fs::remove(messages / "text.txt", ec);
  const CatalogueSource parsed = parse_catalogue_source(own_catalogue_source);
  if (parsed.ok() && write_host_file(messages / "text.txt", encode_catalogue(parsed.records)).empty())
    open_catalogue("T:\\");
}

std::string lock_for_writing(const fs::path& folder) {
  // This table lasts only for the call: on return the destructor removes its links and closes the
  // catalogue, so the drives for the run's work are opened afterwards.
  ToolDrives drives;
  if (!drives.open() || !drives.set_drive('l', folder))
    return "cannot prepare the drives to lock " + folder.string();
  const int code = platform::lock_folder("L:\\");
  if (code == 0) return {};
  if (code == platform::sharing_violation)
    return folder.string() + " is in use by a setup or another run of telmor-medium; try again when it has ended";
  return "cannot lock " + folder.string() + " (code " + std::to_string(code) + ")";
}

std::string remove_lock_file(const fs::path& folder) {
  std::error_code ec;
  // A lock file that is already gone sets no error and counts as removed.
  fs::remove(folder / platform::folder_lock_name, ec);
  return ec ? ec.message() : std::string();
}
