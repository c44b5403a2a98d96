// The backup engine: writes a new backup set of every file of data_file_table to the backup
// folder of medium_drive, and moves the sequence file on only when the set is whole on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Runs inside the backup window. run_ok 1 when the set was written and the sequence updated.
void run_backup();

// Makes the medium ready, creates the backup folder, checks the free space, names the set and
// creates its data file (under a temporary name until the set is whole). exit_key 27 when the
// user gave up.
void prepare_backup_target();

// Fills entry `index` (1..50) of set_directory; the path is cut to 40 characters.
void set_directory_entry(int index, uint16_t block_count, uint16_t record_size, uint8_t flags,
                         const std::string& path);
// Stores the file count and writes set_directory as the set's directory file (under its
// temporary name, as the data file). A failure leaves its code pending.
void write_set_directory(uint8_t file_count);

// Bytes the new set can take at most: every file in blocks holding the fewest records the
// block rule allows.
int64_t backup_space_needed();
// The medium maker names its sets itself: while `number` is 0 or more, run_backup writes set
// `number` (0, the demonstration set, included) instead of the one after the sequence file's.
// -1, the program's way, is the default.
void set_fixed_set_number(int32_t number);
// The name of a set's files while the backup writes them ("~TMR00003"): no listing shows it.
std::string backup_temp_name(const std::string& set_name);
// The name under which a reused number's old files wait until the new set stands ("~~TMR00003").
std::string backup_kept_name(const std::string& set_name);
// The set name ("TMR00003") of a kept file's name in any letter case, or empty.
std::string kept_set_name(std::string_view file_name);
// Ends what a backup that was stopped while replacing a set left in the backup folder of
// `drive`: where the set's data file stands, the new set is whole and the kept files go; where it
// is missing, the kept files are the set and take their names back.
void put_back_kept_sets(char drive);
// The fewest records of `record_size` bytes a full block of `block_size` bytes holds.
int64_t fewest_records_per_block(uint32_t block_size, uint32_t record_size);
