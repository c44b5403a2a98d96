// Drive table texts for the log and the setup window.
#include "installer/drive_table_text.h"

#include "platform/drive_folders.h"

// Formats the platform's drive table as log lines and as tooltip text, asking for the table anew
// on each call.
std::vector<std::string> drive_table_log_lines() {
  std::vector<std::string> lines;
  for (const platform::DriveFolder& d : platform::drive_folders())
    lines.push_back(std::string("drive ") + d.letter + ": " + d.folder);
  return lines;
}

std::string drive_table_tooltip() {
  std::string text;
  for (const platform::DriveFolder& d : platform::drive_folders()) {
    // The separator goes before every line but the first, leaving no trailing newline.
    if (!text.empty()) text += "\n";
    text += std::string("Laufwerk ") + d.letter + ": " + d.folder;
  }
  return text;
}
