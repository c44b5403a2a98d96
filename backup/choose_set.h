// The choice of the backup set to restore: search of the backup folder, list in the table viewer,
// opening of the chosen set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int max_listed_sets = 1000;

struct SetListEntry {
  uint16_t number = 0;
  int64_t stamp = 0;      // modification time of the data file
  std::string date_text;  // at most 20 characters
};

// The sets in the backup folder of `drive`, oldest first (found order among equal times).
std::vector<SetListEntry> find_backup_sets(char drive);

// Probes medium_drive, lets the user pick a set (a single one is taken at once) and opens it:
// set_data_file open for block reading, set_directory loaded, set_number and set_name set.
// exit_key 27 when the user gave up or the set could not be opened or is damaged.
void choose_backup_set();
