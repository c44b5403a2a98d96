// Program start (checks, catalogue, resets) and program end (temporary files, closing screen).
#include "runtime/program.h"

#include <vector>

#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/system.h"
#include "runtime/catalogue.h"
#include "runtime/constants.h"
#include "runtime/message_numbers.h"
#include "runtime/messages.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"
#include "runtime/viewer_state.h"

namespace {

// Shown to the user as the "10" put into msg_insert by program_start; the two have to change
// together.
constexpr int64_t required_free_bytes = 10000000;

void delete_if_present(const std::string& path) {
  if (platform::file_exists(path)) platform::erase_file(path);
}

// A list's row file: bbb1 .. bbb100, in any letter case.
bool is_list_file_name(const std::string& name) {
  const std::string u = upper_ascii(name);
  // Three letters and one to three digits, the first of them not 0: "bbb0" and "bbb01" are left
  // alone.
  if (u.size() < 4 || u.size() > 6 || u.compare(0, 3, "BBB") != 0 || u[3] == '0') return false;
  int n = 0;
  for (std::size_t i = 3; i < u.size(); ++i) {
    if (u[i] < '0' || u[i] > '9') return false;
    n = n * 10 + (u[i] - '0');
  }
  // Three digits can still be too high a number: "bbb100" passes, "bbb101" does not.
  return n <= max_lists;
}

}  // namespace

// run_ok stays 0 on each early return and becomes 1 only after the last check, so the caller has
// to read it before going on.
void program_start(Procedure cleanup) {
  rs().cleanup_procedure = cleanup;
  if (cleanup != nullptr) platform::register_termination_handler(cleanup);
  rs().run_ok = 0;
  // Keeps the drive letter and its colon: "C:\WTELMORD" gives "C:".
  rs().data_drive = platform::current_dir().substr(0, 2);

  std::vector<platform::DirEntry> found;
  rs().io_code = platform::find_entries(rs().data_drive + std::string(install_dir),
                                        platform::attr_directory, found);
  if (rs().io_code != 0) {
    // A literal, like the message after open_catalogue: catalogue texts can be looked up only once
    // the catalogue is open.
    ui().message_box(cp1252("Ordner \\WTELMORD gelöscht oder in einen Unterordner verschoben."));
    return;
  }

  open_catalogue(std::string(catalogue_dir));
  if (!catalogue_state().catalogue_ok) {
    ui().message_box(cp1252("DATEIEN fehlen; führen Sie bitte den SETUP-Lauf nochmals durch."));
    return;
  }

  RunState& s = rs();
  ViewerState& v = viewer_state();
  s.error_insert.clear();
  s.msg_insert.clear();
  s.help_no = 0;
  v.keep_tilde = 0;
  v.db_export_proc = empty_procedure;
  v.correspondence_db = 1;
  v.mail_export_proc = empty_procedure;
  v.row_action_proc = empty_procedure;
  v.row_action_on = 0;
  v.row_chosen = 0;
  v.list_level = 0;
  v.extra_button_on = 0;
  v.extra_button_caption.clear();
  // From here on a missing text is reported in a window; this waits until the catalogue is known
  // to be usable.
  set_missing_text_report(show_text_box);
  catalogue_state().report_missing_texts = 1;

  const int64_t free = platform::free_space(platform::current_drive());
  // A failed query therefore counts as too little space and refuses the start as well.
  if (free < required_free_bytes) {  // -1 when the query fails
    s.msg_insert = "10";
    show_info(info_low_disk_space, 0, false);
    return;
  }
  s.run_ok = 1;
  s.restore_unattended = 0;
  s.exit_key = 0;
}

void remove_temp_files() {
  delete_if_present(rs().data_drive + std::string(install_dir) + "\\ddd");
}

bool wide_desktop() {
  int8_t& wide = rs().wide_desktop_state;
  // A width of 800 gives 0, 801 gives 1. The answer replaces -1, so a later change of the desktop
  // goes unnoticed.
  if (wide < 0) wide = ui().work_area().width > 800 ? 1 : 0;
  return wide == 1;
}

void remove_list_files() {
  // One read of the folder: looking up each of the hundred names would resolve a path apiece.
  std::vector<std::string> names;
  platform::folder_names(install_dir, names);
  for (const auto& name : names)
    if (is_list_file_name(name)) delete_if_present(std::string(install_dir) + "\\" + name);
}

void program_end(const std::string& caption) {
  ViewerState& v = viewer_state();
  if (v.list_file.is_open()) {
    // Drops any older pending result, so that io_code holds the outcome of this close alone. The
    // list file is closed before the list files are deleted.
    platform::clear_io_result();
    platform::close(v.list_file);
    rs().io_code = platform::take_io_result();
  }
  remove_list_files();
  remove_temp_files();
  // Whatever the deletions left pending is dropped: a leftover file must not disturb the closing
  // screen or the exit.
  platform::clear_io_result();

  ClosingScreen screen;
  screen.wide_desktop = wide_desktop();
  screen.label1 = plain_text(text_goodbye);
  screen.caption = Text<80>(caption).str();
  screen.close_after_ms = 2000;
  ui().show_closing_screen(screen);
  platform::end_immediately(0);
}
