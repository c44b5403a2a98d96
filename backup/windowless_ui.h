// The answers every interface without windows gives alike: the unattended installation's and
// the medium maker's. Nothing is drawn, waits only sleep, and nobody can type a drive letter, so
// the drive entry window counts as cancelled. The backup window runs its work at once.
#pragma once

#include <functional>
#include <string>

#include "backup/backup_ui.h"
#include "platform/system.h"
#include "runtime/ui.h"

class WindowlessUi : public virtual Ui, public virtual BackupUi {
 public:
  void pump() override {}
  void wait_events(int32_t timeout_ms) override { platform::sleep_ms(timeout_ms); }
  void set_wait_cursor(bool) override {}
  WorkArea work_area() override { return WorkArea{1024, 768}; }
  void show_help_window(const HelpWindow&) override {}
  void show_closing_screen(const ClosingScreen&) override {}

  void run_backup_window(const BackupWindow&, const std::function<void()>& work) override {
    work();
  }
  void show_progress(int, const std::string&) override {}
  void show_drive_entry(const DriveEntryWindow&) override {}
};
