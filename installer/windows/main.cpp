// telmor-setup: the program entry. Options, drive table, user interface (windows or unattended,
// with the run log in front when asked for), instance guard, setup window or unattended run.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "installer/drive_table_text.h"
#include "installer/install_record.h"
#include "installer/install_run.h"
#include "installer/medium_check.h"
#include "installer/run_log.h"
#include "installer/setup_options.h"
#include "installer/setup_start.h"
#include "installer/unattended_ui.h"
#include "installer/windows/fltk_program_ui.h"
#include "installer/windows/setupunit.h"
#include "platform/default_log.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/log_file.h"
#include "platform/system.h"
#include "runtime/command_line.h"
#include "runtime/run_state.h"
#include "runtime/text.h"

namespace {

// The X display, opened before anything else happens, so that a start without one ends with a
// line that says what to do instead of the toolkit's bare "Can't open display".
bool open_display() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "telmor-setup: no X display found (DISPLAY %s); "
                 "'telmor-setup --unattended --drive X' installs on drive X without one\n",
                 name == nullptr || *name == '\0' ? "is not set" : ("is " + std::string(name)).c_str());
    return false;
  }
  // The toolkit opens its own connection: only then does it install its X error handlers, which
  // report an error (a stale window left on the root by a window manager gone) instead of ending
  // the process.
  XCloseDisplay(display);
  fl_open_display();
  fltk_ui::set_window_identity();
  return true;
}

// The working folder as the host names it.
std::string host_working_folder() { return platform::resolve_path(platform::current_dir()).host; }

std::unique_ptr<RunLog> run_log;
std::string log_name;
bool unattended = false;
UnattendedUi batch;
FltkProgramUi windowed;

// The log's last line; a log that lost lines on the way says so once more at the end.
void log_end(const std::string& outcome, int code) {
  if (!run_log) return;
  run_log->write(end_line(outcome, code));
  if (!run_log->healthy())
    std::fprintf(stderr, "telmor-setup: the log %s lacks %d lines of this run\n", log_name.c_str(),
                 run_log->lost_lines());
}

// Every end of the process passes here once the hook is set: the log's last line, and the
// unattended run's own exit statuses.
void finish(int status) {
  const int code = unattended ? unattended_exit_status(status) : status;
  if (unattended && status == 2) batch.report_fatal_stop();
  log_end(run_outcome(status), code);
  std::fflush(nullptr);
  std::_Exit(code);
}

// --verify, --repair, --uninstall: their lines on stdout and in the log, then the end.
[[noreturn]] void run_maintenance_and_end(Maintenance task, char letter, Ui& shown) {
  const MaintenanceReport report = run_maintenance(task, letter);
  for (const std::string& line : report.lines) {
    std::printf("%s\n", line.c_str());
    shown.log_only(line);
  }
  static const char* const names[] = {"", "verify", "repair", "uninstall"};
  log_end(std::string(names[static_cast<int>(task)]) + (report.status == 0 ? ": done" : ": not whole or refused"),
          report.status);
  std::fflush(nullptr);
  std::_Exit(report.status);
}

}  // namespace

int main(int argc, char** argv) {
  platform::ignore_broken_pipes();
  const SetupOptions options = parse_setup_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s", setup_usage_error(options.error).c_str());
    return 1;
  }
  if (options.help) {
    std::printf("%s", setup_usage().c_str());
    return end_stdout("telmor-setup", 0);
  }
  if (options.version) {
    std::printf("%s", version_lines("telmor-setup", TELMOR_VERSION).c_str());
    return end_stdout("telmor-setup", 0);
  }
  // Without --log the run goes to the default log; one that cannot be had does not stop a start.
  const bool default_log = options.log.empty();
  log_name = default_log ? platform::default_log_path() : options.log;
  std::string log_trouble = default_log && log_name.empty() ? "no home folder" : "";
  if (default_log && !log_name.empty()) log_trouble = platform::prepare_default_log(log_name);
  if (log_trouble.empty()) {
    const int fd = platform::open_log_file(log_name, log_trouble);
    if (fd >= 0) run_log = std::make_unique<RunLog>(fd);
  }
  if (!run_log) {
    std::fprintf(stderr, "telmor-setup: cannot open the log %s: %s%s\n", log_name.c_str(), log_trouble.c_str(),
                 default_log ? "; this run goes unrecorded" : "");
    if (!default_log) return 1;
  }
  unattended = options.unattended || options.task != Maintenance::none;
  if (!unattended && !open_display()) {
    if (run_log) run_log->write(end_line(run_outcome(1), 1));
    return 1;
  }

  // The unattended run never creates a window, so FLTK never opens the display.
  ProgramUi* base = unattended ? static_cast<ProgramUi*>(&batch) : &windowed;

  const std::string drive_error = platform::init_drives(options.medium);
  // A log that takes not even its first line (a full disk) is refused like one that cannot be
  // opened: a run must not go unrecorded when a record was asked for.
  if (run_log && !run_log->write(start_line(TELMOR_VERSION, drive_error.empty() ? host_working_folder() : "?",
                                            drive_error.empty() ? platform::current_dir() : "?",
                                            drive_error.empty() ? platform::drive_table_dir() : drive_error,
                                            options.drive, unattended))) {
    std::fprintf(stderr, "telmor-setup: cannot write the log %s: %s\n", log_name.c_str(), std::strerror(errno));
    if (!default_log) return 1;
    run_log.reset();
  }
  if (run_log && drive_error.empty())
    for (const std::string& line : drive_table_log_lines()) run_log->write(line);
  static std::unique_ptr<LoggingUi> logging;
  if (run_log) logging = std::make_unique<LoggingUi>(*base, *run_log, !unattended);
  ProgramUi& shown = logging ? static_cast<ProgramUi&>(*logging) : *base;
  if (run_log || unattended) platform::set_exit_hook([](int status, bool) { finish(status); });
  if (!drive_error.empty()) {
    shown.message_box_utf8(drive_error);
    platform::end_immediately(1);
  }
  shown.install();
  platform::apply_free_space_from_environment();
  if (options.task != Maintenance::none) {
    // Repair and uninstall change program files: not while the application or its tools run.
    if (options.task != Maintenance::verify) acquire_instance_guard();
    run_maintenance_and_end(options.task, options.drive[0], shown);
  }
  acquire_instance_guard();
  refuse_silent_medium();
  refuse_start_without_medium();
  refuse_unchecked_medium();
  rs().preset_drive.assign(options.drive);
  if (unattended) {
    setup_form_activate();
    k_okClick();
  }
  Tsetupfrm* form = new Tsetupfrm;
  if (run_log) run_log->write("window opened: setup window [" + std::string(form->label()) + "]");
  form->show();
  const int status = Fl::run();
  log_end("closed in the setup window", status);
  return status;
}
