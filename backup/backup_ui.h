// The backup's windows: the backup window Tdatensicherfrm with its progress, the drive entry
// Tdatensicherlwfrm and the drive choice Tinputzeiglwsfrm. Installed like ui() (runtime/ui.h);
// the program's is FltkBackupUi.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Backup window Tdatensicherfrm.
struct BackupWindow {
  std::string caption;
  bool backing_up = false;           // placed at 210,164 instead of centred
  bool label4_visible = false;
  std::string label1;                // T9601, set when the timer fires
  std::string label4;                // T9901 + T9904, at most 160 characters
};

// Drive entry window Tdatensicherlwfrm.
struct DriveEntryWindow {
  std::string label1;                // T9907
  std::string cancel_caption;        // "&" + T9603
  std::string proposal;              // initial text of Edit1
  // OK pressed with the field's text: true closes the window, false keeps it open.
  std::function<bool(const std::string&)> on_ok;
  // When set, a proposal still to come once the window is on screen: asked until it gives one
  // (it waits at most wait_ms; it may ask the person to choose among drives). A letter typed
  // meanwhile is kept; OK waits for it and then takes the field as it stands.
  std::function<std::optional<std::string>(int wait_ms)> proposal_later;
};

// Drive choice windows Tinputzeiglwsfrm and the setup's Tsetupzeiglwsfrm: a radio group of
// letters.
struct DriveChoiceWindow {
  std::string label1;
  std::vector<std::string> items;    // "D   ", ...
};

class BackupUi {
 public:
  virtual ~BackupUi() = default;

  // Shows the window modally; its one-shot timer runs `work`, after which the window closes.
  virtual void run_backup_window(const BackupWindow& w, const std::function<void()>& work) = 0;
  // The backup window's progress bar and percent line. Window events are processed when some
  // milliseconds have passed since the last time, on the first call and at 100 %.
  virtual void show_progress(int percent, const std::string& line) = 0;
  virtual void show_drive_entry(const DriveEntryWindow& w) = 0;
  // Returns the picked item from 1, or 0 when none was picked.
  virtual int show_backup_drive_choice(const DriveChoiceWindow& w) = 0;
};

BackupUi& backup_ui();
void set_backup_ui(BackupUi* instance);
