// Readiness of the backup medium and the choice of its drive: probe_medium, check_letter, the
// drive entry window Tdatensicherlwfrm and the scan for backup folders behind it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view all_drive_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Tries the test file "xxx" on medium_drive and talks the user through a missing, unready or
// write-protected medium. Returns with the medium usable, or with exit_key 27 when the user gave
// up. May change medium_drive.
void probe_medium(bool read_only);

// True when the entry's first character lies in `allowed`. Otherwise shows the E text `message`
// (when not 0) and returns false; an empty entry is never allowed.
bool check_letter(const std::string& entry, std::string_view allowed, uint16_t help_topic,
                  uint16_t message);

// Tdatensicherlwfrm, modal. In restore mode the drives C to Z are looked for the backup folder
// while the window is on screen, all at once, each apart from the program (one silent for 2 s is
// left out and logged), and the drive found (or the one chosen among several) is proposed.
// Afterwards exit_key is 0 and medium_drive holds the typed letter, or exit_key is 27 and
// medium_drive is the current drive.
void show_medium_drive_window();

// Tinputzeiglwsfrm, modal: sets backup_drive_choice (from 1).
void show_backup_drive_choice();
