// A user interface for the medium maker: no windows. Every window is answered as if confirmed,
// every message goes to stderr, but the engines' numbered information only when the command fails:
// they speak of the drives and set numbers the tool chose for them, so on success the command's
// own line says what was done. A prompt that comes back again and again is given up, so a
// broken medium ends the run instead of looping. It serves the backup run and the lists it shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "backup/windowless_ui.h"
#include "viewer/viewer_ui.h"

class BatchUi : public WindowlessUi, public ViewerUi {
 public:
  void message_box(const std::string& text) override;
  // A batch tool paces for nobody: the progress display's closing pause is skipped.
  bool paces_for_a_person() override { return false; }
  // Facts the engines leave for a log (sets left out of a listing) go to stderr.
  void note(const std::string& text) override;

  WindowResult show_info_window(const InfoWindow& w) override;
  WindowResult show_question_window(const QuestionWindow& w) override;

  int show_backup_drive_choice(const DriveChoiceWindow& w) override;

  // Closed without a choice.
  void show_table_viewer(const TableViewerWindow&) override {}

  // Prints the information texts held back so far.
  void print_held();

  // Prompts in a row with the same text before one is cancelled.
  static constexpr int max_repeats = 3;

 private:
  void print(const std::string& caption, const std::string& text);
  std::vector<std::pair<std::string, std::string>> held_;  // caption, text
  std::string last_text_;
  int repeats_ = 0;
};

// Installs a BatchUi for as long as it lives.
struct InstalledBatchUi {
  BatchUi ui;
  InstalledBatchUi();
  ~InstalledBatchUi();
  InstalledBatchUi(const InstalledBatchUi&) = delete;
  InstalledBatchUi& operator=(const InstalledBatchUi&) = delete;
};
