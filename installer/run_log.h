// The setup's run log: one line per event, UTF-8, each beginning with the local time. LoggingUi
// writes it by standing in front of whichever Ui the program runs with (windows or unattended).
#pragma once

#include <string>
#include <vector>

#include "installer/program_ui.h"

class RunLog {
 public:
  // `fd` from platform::open_log_file; the log owns it. -1: nothing is written.
  explicit RunLog(int fd) : fd_(fd) {}
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Appends "<time> <text>"; line breaks inside the text become " / ". A line is written whole or
  // not at all; the first one lost after a written one is reported on stderr. False when lost.
  bool write(const std::string& utf8_text);
  // False once a line could not be written.
  bool healthy() const { return lost_ == 0; }
  int lost_lines() const { return lost_; }

 private:
  int fd_;
  bool written_any_ = false;
  int lost_ = 0;
};

// The catalogue reference of a numbered window: "I32" for an information window captioned
// "Information  (32)", "E9409" for an error, "F9910" for a question; empty for other windows.
std::string catalogue_reference(char kind, const std::string& caption);

// The start line: program version, working folder (host and drive form), drive table and target.
std::string start_line(const std::string& version, const std::string& host_folder,
                       const std::string& drive_folder, const std::string& drive_table,
                       const std::string& target, bool unattended);
// The last line: how the run ended and the process's exit status.
std::string end_line(const std::string& outcome, int exit_status);
// The outcome of a run that ends with `status` (before any mapping), read from the run state.
std::string run_outcome(int status);

// Logs every operation and the answer it got, then passes it on to `inner`. Lines that begin
// "window " stand for windows only a run with windows has (the closing screen).
class LoggingUi : public ProgramUi {
 public:
  LoggingUi(ProgramUi& inner, RunLog& log, bool windows) : inner_(inner), log_(log), windows_(windows) {}

  void message_box(const std::string& text) override;
  void message_box_utf8(const std::string& utf8_text) override;
  void set_status(const std::string& text) override;
  void pump() override { inner_.pump(); }
  void wait_events(int32_t timeout_ms) override { inner_.wait_events(timeout_ms); }
  bool paces_for_a_person() override { return inner_.paces_for_a_person(); }
  void set_wait_cursor(bool on) override { inner_.set_wait_cursor(on); }
  WorkArea work_area() override { return inner_.work_area(); }
  void note(const std::string& text) override;
  void log_only(const std::string& utf8_text) override { log_.write(utf8_text); }

  WindowResult show_info_window(const InfoWindow& w) override;
  WindowResult show_question_window(const QuestionWindow& w) override;
  void show_help_window(const HelpWindow& w) override;
  void show_closing_screen(const ClosingScreen& w) override;

  std::string setup_letter() override { return inner_.setup_letter(); }
  void set_setup_letter(const std::string& text) override;
  void focus_setup_letter() override { inner_.focus_setup_letter(); }
  void hide_setup_prompt() override { inner_.hide_setup_prompt(); }
  void disable_setup_buttons() override { inner_.disable_setup_buttons(); }
  std::string setup_caption() override { return inner_.setup_caption(); }

  int show_drive_choice(const DriveChoiceWindow& w) override;
  int show_backup_drive_choice(const DriveChoiceWindow& w) override;
  void show_drive_entry(const DriveEntryWindow& w) override;

  void run_backup_window(const BackupWindow& w, const std::function<void()>& work) override;
  void show_progress(int percent, const std::string& line) override;
  void run_conversion_window(const std::function<void()>& work) override;
  void show_table_viewer(const TableViewerWindow& w) override;

 private:
  void log(const std::string& cp1252_text);
  int drive_choice(const std::string& label1, const std::vector<std::string>& items, int pick);

  ProgramUi& inner_;
  RunLog& log_;
  bool windows_;
  int last_percent_ = -1;
};
