// The record of an installation's files and what builds on it: checking the installed files
// (--verify), putting them back from the medium (--repair) and removing them (--uninstall).
// The record is SHA256SUMS in \WTELMORD, one sha256sum line per file written from the medium,
// by its path below \WTELMORD, so that `sha256sum -c SHA256SUMS` works in that folder. Data
// files and backup sets are never in it: they are the user's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view install_record_path = "\\WTELMORD\\SHA256SUMS";
// The record is written under this name and renamed into place.
constexpr std::string_view install_record_temporary = "\\WTELMORD\\SHA256SUMS.neu";

// After a successful installation: the record of the current drive's installation, from the
// archive and documents of the medium in source_dir. A record that cannot be written is said
// in the log and changes nothing else.
void write_install_record();

enum class Maintenance { none, verify, repair, uninstall };

struct MaintenanceReport {
  int status = 0;                  // 0 whole or done, 1 not whole or refused
  std::vector<std::string> lines;  // UTF-8, for stdout and the log
};

// Takes the installation lock of drive `letter` and runs the task there. Repair takes its
// medium from the current folder and refuses one that is not whole (refuse_unchecked_medium).
MaintenanceReport run_maintenance(Maintenance task, char letter);
