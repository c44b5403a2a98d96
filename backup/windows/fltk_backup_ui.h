// The backup's windows on FLTK: Tdatensicherfrm (datensicher.cpp), Tdatensicherlwfrm
// (datensicherlw.cpp) and Tinputzeiglwsfrm (inputzeiglws.cpp).
#pragma once

#include <functional>
#include <string>

#include "backup/backup_ui.h"

class FltkBackupUi : public virtual BackupUi {
 public:
  void run_backup_window(const BackupWindow& w, const std::function<void()>& work) override;
  void show_progress(int percent, const std::string& line) override;
  void show_drive_entry(const DriveEntryWindow& w) override;
  int show_backup_drive_choice(const DriveChoiceWindow& w) override;
};
