// State of the backup subsystem: what lives from one routine to the next while a set is chosen,
// written or read back. One instance, reached through backup_state(); its routines leave their
// outcome here.
#pragma once

#include <array>
#include <cstdint>

#include "backup/set_format.h"
#include "platform/record_file.h"
#include "runtime/constants.h"
#include "runtime/text.h"

constexpr int set_directory_size = 2408;

struct BackupState {
  // The medium and the window
  char medium_drive = 0;
  uint8_t backup_mode = 0;  // 0 restore, 1 backup
  uint8_t no_cancel = 0;
  std::array<Text<1>, 10> backup_drives;
  uint8_t backup_drive_count = 0;
  uint8_t backup_drive_choice = 0;

  // Progress: a step per record; the percent shown last, 0 to 100
  int32_t progress_total = 0;
  int32_t progress_count = 0;
  int32_t progress_percent = 0;

  // The set being chosen, written or read
  int32_t set_number = 0;
  Text<8> set_name;
  int32_t backup_stamp = 0;
  std::array<uint8_t, set_directory_size> set_directory{};
  // The set's data file: opened by choose_backup_set or prepare_backup_target, closed by the
  // engine.
  platform::RecordFile set_data_file;

  // Set when nobody chooses the set (an unattended installation): the restore may replace only
  // data files that hold the set's bytes already.
  bool replace_only_same_data = false;

  // The backup engine's run
  platform::RecordFile sequence_file;  // kept open from the start of a backup to its end
  SequenceRecord sequence;
  bool sequence_damaged = false;  // its number cannot be right: the folder's sets tell the next
  bool data_file_created = false;
  bool directory_file_created = false;
  bool renamed_into_place = false;  // the new set's files carry the set's own names
  int32_t fixed_set_number = -1;    // the medium maker's own number, or -1
  // The data files, each opened once for the space check, the count and the copy.
  std::array<platform::RecordFile, data_file_table_size> data_files;
};

BackupState& backup_state();
// Closes the state's files and goes back to the state of program start (tests).
void reset_backup_state();
// Closes the files the state holds open (the set's data file, the sequence file, the data
// files), without touching the pending result code.
void close_backup_files();
