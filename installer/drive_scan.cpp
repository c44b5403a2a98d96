// scan_drives and the drive proposal of the setup window.
#include "installer/drive_scan.h"

#include <string>
#include <vector>

#include "installer/setup_ui.h"
#include "platform/drive_probe.h"
#include "platform/drives.h"
#include "platform/path_probe.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace {
// Looks for existing installations on the mapped drives and turns the hits into a proposed target
// drive. A scan goes from start_drive_scan through repeated drive_scan_done calls to either
// finish_drive_scan or abandon_drive_scan, sharing running_scan and scan_running. Finishing stores
// the hits in the run state, where propose_drive reads them, so it must come first. target_answers
// stands apart from the scan and shares only its time bound.
constexpr std::string_view install_folder = install_dir.substr(1);

// The scan under way: started by the setup window's activation, finished when every drive has
// answered or the bound has passed.
platform::ProbeRun running_scan;
// While this is false, drive_scan_done reports true at once, so waiting without a scan cannot
// hang.
bool scan_running = false;

// 1 when the drive's root holds the installation folder (a plain file of that name counts).
int holds_install_folder(char letter) {
  return platform::entry_exists(std::string(1, letter) + ":\\" + std::string(install_folder)) ? 1
                                                                                              : 0;
}
}  // namespace

void start_drive_scan() {
  // An earlier scan is given up before running_scan is overwritten.
  abandon_drive_scan();
  running_scan = platform::start_probes(platform::mapped_drives_from_c(), holds_install_folder,
                                        drive_scan_bound_ms);
  scan_running = true;
}

bool drive_scan_done(int wait_ms) { return !scan_running || platform::probes_done(running_scan, wait_ms); }

void finish_drive_scan() {
  RunState& s = rs();
  // Reset before the guard, so finishing without a scan also clears old hits.
  s.found_drive_count = 0;
  if (!scan_running) return;
  scan_running = false;
  const std::string silent = platform::abandon_probes(running_scan);
  for (const auto& c : running_scan.children) {
    // Only an answer of exactly 1 is a hit; hits beyond the array's capacity are dropped.
    if (c.answer != 1 || s.found_drive_count >= s.found_drives.size()) continue;
    s.found_drives[s.found_drive_count] = std::string(1, c.letter);
    ++s.found_drive_count;
  }
  if (!silent.empty()) {
    ui().note("drive scan: no answer within " + std::to_string(drive_scan_bound_ms / 1000) + " s from " +
              platform::drive_names(silent) + ", left out of the proposal");
  }
  running_scan = {};
  platform::clear_io_result();
}

void abandon_drive_scan() {
  if (!scan_running) return;
  scan_running = false;
  platform::abandon_probes(running_scan);
  running_scan = {};
}

void scan_drives() {
  start_drive_scan();
  // The body is empty because the waiting happens inside drive_scan_done.
  while (!drive_scan_done(drive_scan_bound_ms)) {
  }
  finish_drive_scan();
}

bool target_answers(char letter) {
  const std::string drive = std::string(1, letter) + ":";
  if (platform::paths_answer(
          {drive + "\\", drive + std::string(install_dir), drive + std::string(data_folder)},
          drive_scan_bound_ms))
    return true;
  ui().log_only("target: drive " + drive + " gave no answer within " +
                std::to_string(drive_scan_bound_ms / 1000) + " s");
  ui().message_box("Das Laufwerk " + std::string(1, letter) + " antwortet nicht.");
  return false;
}

void propose_drive() {
  RunState& s = rs();
  if (s.found_drive_count == 0) return;
  if (s.found_drive_count == 1) {
    setup_ui().set_setup_letter(s.found_drives[0]);
    return;
  }
  // Cleared first, so closing the window without a choice leaves the field empty.
  setup_ui().set_setup_letter("");
  s.chosen_index = 0;
  DriveChoiceWindow w;
  w.label1 = std::string(install_folder) + " auf verschiedenen Laufwerken gefunden";
  for (uint8_t i = 0; i < s.found_drive_count; ++i) w.items.push_back(s.found_drives[i] + "   ");
  const int pick = setup_ui().show_drive_choice(w);
  // Picks count from 1 and anything out of range becomes 0; pick 2 takes found_drives[1].
  s.chosen_index = (pick >= 1 && pick <= s.found_drive_count) ? static_cast<uint8_t>(pick) : 0;
  if (s.chosen_index != 0) setup_ui().set_setup_letter(s.found_drives[s.chosen_index - 1]);
}
