// Numbers of the texts the program looks up in the message catalogue (medium/catalogue.txt),
// grouped by kind; each comment says what the text says. Used by every subsystem.
#pragma once

#include <cstdint>

// E: errors (show_error, error_text).
constexpr uint16_t error_no_space_for_backup = 9403;  // not enough room on the medium
constexpr uint16_t error_file_not_opened = 9404;      // file $$$ does not open, no backup
constexpr uint16_t error_drive_letter_wanted = 9406;  // enter a drive letter from A to Z
constexpr uint16_t error_internal = 9602;             // internal program error no.
constexpr uint16_t error_fatal_file_access = 9603;    // fatal file access error (step:code)

// F: questions (ask_question).
constexpr uint16_t question_other_drive = 9910;  // name another drive?

// H: help topics; line n of topic t is text t * 10 + n.
constexpr uint16_t help_restore_failed = 942;  // why a restore stopped half-way
constexpr uint16_t help_backup_medium = 962;   // where backups go, which medium to use
constexpr uint16_t help_general = 965;         // what the setup does, the keys

// I: information (show_info, info_text).
constexpr uint16_t info_installation_done = 32;   // installation finished
constexpr uint16_t info_drive_not_ready = 9403;   // drive $$$ not ready, insert the medium
constexpr uint16_t info_write_protected = 9404;   // medium write-protected
constexpr uint16_t info_not_writable = 9405;      // medium cannot be written, insert another
constexpr uint16_t info_backup_cancelled = 9406;  // backup cancelled, no new set
constexpr uint16_t info_set_numbers_new = 9407;   // set numbers missing, made anew (drive $$$)
constexpr uint16_t info_restore_cancelled = 9408; // restore cancelled, data unchanged
constexpr uint16_t info_restore_failed = 9409;    // restore failed, data incomplete
constexpr uint16_t info_backup_done = 9410;       // backup no. $$$ made
constexpr uint16_t info_more_space_wanted = 9414; // insert a medium with more room in drive $$$
constexpr uint16_t info_restore_done = 9415;      // backup no. $$$ fully restored
constexpr uint16_t info_low_disk_space = 9601;    // less than $$$ MB free on the drive
constexpr uint16_t info_no_backup_found = 9910;   // no backup found on drive $$$

// T: captions, buttons and labels (plain_text).
constexpr uint16_t text_print = 9510;          // "Drucken"
constexpr uint16_t text_please_wait = 9601;    // please wait, data being transferred
constexpr uint16_t text_error = 9602;          // "Fehler"
constexpr uint16_t text_cancel = 9603;         // "Abbrechen"
constexpr uint16_t text_close = 9604;          // "Schließen"
constexpr uint16_t text_question = 9605;       // "Frage"
constexpr uint16_t text_yes = 9606;            // "Ja"
constexpr uint16_t text_no = 9607;             // "Nein"
constexpr uint16_t text_help = 9608;           // "Hilfe"
constexpr uint16_t text_information = 9609;    // "Information"
constexpr uint16_t text_goodbye = 9610;        // the closing screen's farewell
constexpr uint16_t text_date = 9802;           // "Datum"
constexpr uint16_t text_same_drive = 9901;     // warning: backing up to the data's own drive
constexpr uint16_t text_external_copy = 9904;  // advice: back up to an external medium too
constexpr uint16_t text_drive = 9907;          // "LW:"
constexpr uint16_t text_fatal_error = 9929;    // "Schwerer Fehler"

// U: backup window titles (title_text).
constexpr uint16_t title_demo_data = 2300;  // sample data being loaded
