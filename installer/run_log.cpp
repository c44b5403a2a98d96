// The run log and the Ui decorator that writes it.
#include "installer/run_log.h"

#include <cstdio>
#include <optional>

#include "conversion/data_files.h"
#include "platform/log_file.h"
#include "runtime/run_state.h"
#include "runtime/text.h"

namespace {

// Turns interface calls into log lines around a forwarded call. A LoggingUi method builds its
// text, log converts it from CP1252 to UTF-8, and RunLog::write stamps the time and appends it.
// Where a window gives an answer, the inner call runs first so that the line can carry it; longer
// work is bracketed by a started and an ended line. The drive entry and table viewer windows are
// passed on as copies with wrapped callbacks, because their answer is known only inside those
// callbacks.
const char* answer_name(WindowResult r) {
  switch (r) {
    case WindowResult::ok: return "OK";
    case WindowResult::cancel: return "cancel";
    case WindowResult::yes: return "yes";
    case WindowResult::no: return "no";
    case WindowResult::closed: return "closed";
  }
  return "?";
}

// "error E9409 [Fehler  (9409)]: text" or "information [Titel]: text".
std::string window_line(const std::string& kind, char letter, const std::string& caption,
                        const std::string& text) {
  std::string reference = catalogue_reference(letter, caption);
  if (!reference.empty()) reference = " " + reference;
  return kind + reference + " [" + caption + "]: " + text;
}

std::string joined_items(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    std::string trimmed = item;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    // The separator depends on what is already in out, not on the index: {"C:  ", "D:"} gives "C:,
    // D:", and leading items that are all blanks add no comma.
    out += (out.empty() ? "" : ", ") + trimmed;
  }
  return out;
}

}  // namespace

RunLog::~RunLog() { platform::close_log_file(fd_); }

bool RunLog::write(const std::string& utf8_text) {
  // Running without a log counts as success, so lost_ stays 0 and healthy() stays true.
  if (fd_ < 0) return true;
  std::string line = platform::local_time_now() + " ";
  for (std::size_t i = 0; i < utf8_text.size(); ++i) {
    const char c = utf8_text[i];
    // Only the CR of a CR LF pair is dropped, so "a\r\nb" becomes "a / b" with one separator; a
    // lone CR still gets its own.
    if (c == '\r' && i + 1 < utf8_text.size() && utf8_text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r')
      line += " / ";
    else
      line += c;
  }
  line += '\n';
  if (platform::append_to_log(fd_, line)) {
    written_any_ = true;
    return true;
  }
  // The count goes up on every loss, but only the first can print, and only after an earlier line
  // was written.
  if (lost_++ == 0 && written_any_) std::fprintf(stderr, "telmor-setup: the log could not be written\n");
  return false;
}

std::string catalogue_reference(char kind, const std::string& caption) {
  // Numbered captions end in "  (N)".
  if (caption.size() < 3 || caption.back() != ')') return {};
  const std::size_t open = caption.rfind('(');
  // Rejects empty parentheses: in "ab()" open is 2 and the size 4, so there is no digit between
  // them.
  if (open == std::string::npos || open + 2 >= caption.size()) return {};
  // For "Information  (32)" the size is 17 and open is 13, so 17 - 13 - 2 = 2 characters are
  // taken: "32".
  const std::string digits = caption.substr(open + 1, caption.size() - open - 2);
  for (char c : digits)
    if (c < '0' || c > '9') return {};
  return kind + digits;
}

std::string start_line(const std::string& version, const std::string& host_folder,
                       const std::string& drive_folder, const std::string& drive_table,
                       const std::string& target, bool unattended) {
  return "start: telmor-setup " + version + (unattended ? ", unattended" : ", with windows") +
         ", working folder " + host_folder + " (" + drive_folder + "), drive table " +
         drive_table + ", target " + (target.empty() ? "not given" : target);
}

std::string end_line(const std::string& outcome, int exit_status) {
  return "end: " + outcome + ", exit status " + std::to_string(exit_status);
}

// run_ok decides for every status other than 1 and 2.
std::string run_outcome(int status) {
  if (status == 2) return "fatal stop";
  if (status == 1) return "start refused";
  return rs().run_ok == 1 ? "installed (I32)" : "Installation abgebrochen";
}

// Takes CP1252 only. Text that is already UTF-8 must go straight to log_.write, or it would be
// converted twice.
void LoggingUi::log(const std::string& cp1252_text) { log_.write(to_utf8(cp1252_text)); }

void LoggingUi::message_box(const std::string& text) {
  inner_.message_box(text);
  log("message box: " + text + " -> OK");
}

void LoggingUi::message_box_utf8(const std::string& utf8_text) {
  inner_.message_box_utf8(utf8_text);
  log_.write("message box: " + utf8_text + " -> OK");
}

void LoggingUi::note(const std::string& text) {
  // Logged before it is passed on, so the line is there even if the inner call does not return.
  log(text);
  inner_.note(text);
}

void LoggingUi::set_status(const std::string& text) {
  log("status: " + text);
  inner_.set_status(text);
}

WindowResult LoggingUi::show_info_window(const InfoWindow& w) {
  const WindowResult r = inner_.show_info_window(w);
  const std::string kind = w.error_style ? "error" : "information";
  log(window_line(kind, w.error_style ? 'E' : 'I', w.caption, w.text) + " -> " + answer_name(r));
  return r;
}

WindowResult LoggingUi::show_question_window(const QuestionWindow& w) {
  const WindowResult r = inner_.show_question_window(w);
  log(window_line("question", 'F', w.caption, w.text) + " (default " +
      (w.default_yes ? "yes" : "no") + ") -> " + answer_name(r));
  return r;
}

void LoggingUi::show_help_window(const HelpWindow& w) {
  std::string text;
  for (const std::string& line : w.lines)
    if (!line.empty()) text += (text.empty() ? "" : " / ") + line;
  inner_.show_help_window(w);
  log("help [" + w.caption + "]: " + text + " -> closed");
}

void LoggingUi::show_closing_screen(const ClosingScreen& w) {
  // windows_ governs only the two log lines; the screen is passed on either way.
  if (windows_) log("window opened: closing screen [" + w.caption + "]: " + w.label1);
  inner_.show_closing_screen(w);
  if (windows_) log("window closed: closing screen");
}

void LoggingUi::set_setup_letter(const std::string& text) {
  log("drive letter field: \"" + text + "\"");
  inner_.set_setup_letter(text);
}

int LoggingUi::drive_choice(const std::string& label1, const std::vector<std::string>& items,
                            int pick) {
  std::string answer = "none";
  // pick counts from 1, so 2 reads items[1]. A pick of 0 or past the end is logged as "none" but
  // still returned unchanged.
  if (pick >= 1 && pick <= static_cast<int>(items.size()))
    answer = joined_items({items[static_cast<std::size_t>(pick - 1)]});
  log("drive choice: " + label1 + ": " + joined_items(items) + " -> " + answer);
  return pick;
}

int LoggingUi::show_drive_choice(const DriveChoiceWindow& w) {
  return drive_choice(w.label1, w.items, inner_.show_drive_choice(w));
}

int LoggingUi::show_backup_drive_choice(const DriveChoiceWindow& w) {
  return drive_choice(w.label1, w.items, inner_.show_backup_drive_choice(w));
}

void LoggingUi::show_drive_entry(const DriveEntryWindow& w) {
  std::string answer = "cancel";
  std::string proposal = w.proposal;
  DriveEntryWindow logged = w;
  // Wrapped only when the window has this callback, so the inner interface can still tell that
  // there is none. The wrappers hold references to locals here and must not be kept after
  // show_drive_entry returns.
  if (w.proposal_later)
    logged.proposal_later = [&w, &proposal](int wait_ms) {
      std::optional<std::string> later = w.proposal_later(wait_ms);
      if (later) proposal = *later;
      return later;
    };
  logged.on_ok = [this, &w, &answer](const std::string& typed) {
    // A false result means the entry was refused: each such try gets its own line, and answer
    // stays "cancel" until one is accepted.
    const bool closes = w.on_ok(typed);
    if (closes) answer = "\"" + typed + "\"";
    else log("drive entry: \"" + typed + "\" refused");
    return closes;
  };
  inner_.show_drive_entry(logged);
  log("drive entry: " + w.label1 + " (proposal \"" + proposal + "\") -> " + answer);
}

void LoggingUi::run_backup_window(const BackupWindow& w, const std::function<void()>& work) {
  const std::string what = w.backing_up ? "backup" : "restore";
  log(what + ": started [" + w.caption + "]");
  // Forgets the previous run's percentage, so the first progress call of this one is logged.
  last_percent_ = -1;
  inner_.run_backup_window(w, work);
  log(what + ": ended, run_ok " + std::to_string(rs().run_ok));
}

// Logs when the tens digit changes: 19 to 20 does, 12 to 19 does not. The test for a negative last
// value is needed because -1 / 10 is 0 in integer division, the same as for 0 to 9 percent.
void LoggingUi::show_progress(int percent, const std::string& line) {
  // Every tenth percent is enough to follow a long restore.
  if (percent / 10 != last_percent_ / 10 || last_percent_ < 0) log("progress: " + line);
  last_percent_ = percent;
  inner_.show_progress(percent, line);
}

void LoggingUi::run_conversion_window(const std::function<void()>& work) {
  log("conversion: started, data version " + get_data_version(rs().master_rec));
  inner_.run_conversion_window(work);
  log("conversion: ended, run_ok " + std::to_string(rs().run_ok));
}

void LoggingUi::show_table_viewer(const TableViewerWindow& w) {
  // Row 0 of cells is left out of the count, so four rows log as 3. The empty case is split off
  // because size() - 1 would wrap around on an unsigned zero.
  log("set choice: [" + w.caption + "], " +
      std::to_string(w.cells.empty() ? 0 : w.cells.size() - 1) + " rows");
  std::string chosen = "none";
  TableViewerWindow logged = w;
  logged.on_choose = [&w, &chosen](int row, bool by_enter) {
    // A window without on_choose counts as not closing, so chosen stays "none".
    const bool closes = w.on_choose && w.on_choose(row, by_enter);
    if (closes && row >= 0 && row < static_cast<int>(w.cells.size())) {
      chosen = "row " + std::to_string(row) + ":";
      for (const std::string& cell : w.cells[static_cast<std::size_t>(row)]) chosen += " " + cell;
    }
    return closes;
  };
  inner_.show_table_viewer(logged);
  log("set choice: -> " + chosen);
}
