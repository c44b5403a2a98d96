// The user interface of an unattended installation: no windows, no X display. Every message goes
// to stdout as one line (errors and refusals to stderr as well); information windows are confirmed, questions take their default answer,
// and a prompt shown a second time is cancelled, so that no run can loop. Nobody can type, so
// the drive entry window counts as cancelled (WindowlessUi); the set choice takes the row the viewer starts on.
#pragma once

#include <set>
#include <string>

#include "backup/windowless_ui.h"
#include "installer/program_ui.h"

class UnattendedUi : public ProgramUi, public WindowlessUi {
 public:
  void message_box(const std::string& text) override;
  void message_box_utf8(const std::string& utf8_text) override;
  void set_status(const std::string& text) override;
  bool paces_for_a_person() override { return false; }
  void note(const std::string& text) override;

  WindowResult show_info_window(const InfoWindow& w) override;
  WindowResult show_question_window(const QuestionWindow& w) override;

  std::string setup_letter() override { return letter_; }
  void set_setup_letter(const std::string& text) override { letter_ = text; }
  void focus_setup_letter() override {}
  void hide_setup_prompt() override {}
  void disable_setup_buttons() override {}
  std::string setup_caption() override;

  int show_drive_choice(const DriveChoiceWindow& w) override;
  int show_backup_drive_choice(const DriveChoiceWindow& w) override;

  void run_backup_window(const BackupWindow& w, const std::function<void()>& work) override;
  void run_conversion_window(const std::function<void()>& work) override { work(); }
  void show_table_viewer(const TableViewerWindow& w) override;

  // The fatal stop's message (the last one shown) to stderr.
  void report_fatal_stop() const;

 private:
  void print(const std::string& caption, const std::string& text, bool error = false);
  // One UTF-8 line on stdout (and stderr for an error); line breaks become blanks.
  void print_line(std::string utf8_line, bool error);
  // True when the same prompt was shown before.
  bool seen_before(const std::string& caption, const std::string& text);

  std::string letter_;
  std::string last_line_;
  std::set<std::string> prompts_;
};

// The exit status of an unattended run from the status the program ends with: an orderly end
// after "Installation abgebrochen" becomes 3.
int unattended_exit_status(int status);
