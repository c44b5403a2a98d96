// A user interface that answers every window at once, for fuzzing and for replaying fuzz inputs:
// cancel where a cancel button is enabled, else OK or no; the drive entry and drive choice are
// left without a choice; the table viewer takes its preselected row. Each pump moves the tick
// counter on by a second, so every wait returns after one round.
#pragma once

#include <cstdint>

#include "installer/program_ui.h"

class FuzzUi : public ProgramUi {
 public:
  // Windows shown since the last reset; a run that never stops opening windows is a finding.
  int64_t windows = 0;
  void reset() { windows = 0; }

  void message_box(const std::string& text) override;
  void set_status(const std::string&) override {}
  void pump() override;
  void wait_events(int32_t) override { pump(); }
  void set_wait_cursor(bool) override {}
  WorkArea work_area() override { return {1280, 1024}; }
  WindowResult show_info_window(const InfoWindow& w) override;
  WindowResult show_question_window(const QuestionWindow& w) override;
  void show_help_window(const HelpWindow& w) override;
  void show_closing_screen(const ClosingScreen& w) override;
  std::string setup_letter() override { return "D"; }
  void set_setup_letter(const std::string&) override {}
  void focus_setup_letter() override {}
  void hide_setup_prompt() override {}
  void disable_setup_buttons() override {}
  std::string setup_caption() override { return {}; }
  int show_drive_choice(const DriveChoiceWindow& w) override;
  void show_drive_entry(const DriveEntryWindow& w) override;
  int show_backup_drive_choice(const DriveChoiceWindow& w) override;
  void run_backup_window(const BackupWindow& w, const std::function<void()>& work) override;
  void show_progress(int percent, const std::string& line) override;
  void run_conversion_window(const std::function<void()>& work) override;
  void show_table_viewer(const TableViewerWindow& w) override;

 private:
  void count_window();
};
