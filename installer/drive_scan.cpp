// scan_drives and the drive proposal of the setup window.
#include "installer/drive_scan.h"

#include <string>
#include <vector>

#include "installer/setup_ui.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "runtime/text.h"

namespace {
constexpr std::string_view install_folder = install_dir.substr(1);
}

void scan_drives() {
  RunState& s = rs();
  s.found_drive_count = 0;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    // The platform layer never prompts for a medium, so nothing needs switching off here.
    std::vector<platform::DirEntry> entries;
    const std::string pattern = std::string(1, letter) + ":\\" + std::string(install_folder);
    platform::find_entries(pattern, platform::attr_any_file, entries);
    for (const auto& e : entries) {
      if (upper_ascii(e.name) != install_folder) continue;
      if (s.found_drive_count < s.found_drives.size()) {
        s.found_drives[s.found_drive_count] = std::string(1, letter);
        ++s.found_drive_count;
      }
      // A case-sensitive disk may hold both spellings; the drive counts once.
      break;
    }
  }
  platform::clear_io_result();
}

void propose_drive() {
  RunState& s = rs();
  if (s.found_drive_count == 0) return;
  if (s.found_drive_count == 1) {
    setup_ui().set_setup_letter(s.found_drives[0]);
    return;
  }
  setup_ui().set_setup_letter("");
  s.chosen_index = 0;
  DriveChoiceWindow w;
  w.label1 = std::string(install_folder) + " auf verschiedenen Laufwerken gefunden";
  for (uint8_t i = 0; i < s.found_drive_count; ++i) w.items.push_back(s.found_drives[i] + "   ");
  const int pick = setup_ui().show_drive_choice(w);
  s.chosen_index = (pick >= 1 && pick <= s.found_drive_count) ? static_cast<uint8_t>(pick) : 0;
  if (s.chosen_index != 0) setup_ui().set_setup_letter(s.found_drives[s.chosen_index - 1]);
}
