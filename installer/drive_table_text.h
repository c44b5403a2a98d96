// The drive table told to the person: which folder each drive letter stands for. The windows
// speak of "Laufwerk C" and \WTELMORD; the log and the drive letter field's tooltip say where
// that is.
#pragma once

#include <string>
#include <vector>

// One log line per drive letter: "drive C: " and the folder its link names.
std::vector<std::string> drive_table_log_lines();
// The drive letter field's tooltip (UTF-8): a line per drive letter, "Laufwerk C: folder".
std::string drive_table_tooltip();
