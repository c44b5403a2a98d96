// k_okClick: from the drive letter to the end of the program.
#include "installer/install_run.h"

#include <cstdint>
#include <string>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "conversion/data_files.h"
#include "conversion/umsetzrout.h"
#include "installer/drive_scan.h"
#include "installer/extraction.h"
#include "installer/install_record.h"
#include "installer/program_files.h"
#include "installer/setup_ui.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/constants.h"
#include "runtime/io_check.h"
#include "runtime/message_numbers.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"

namespace {

constexpr int64_t bytes_per_unit = 1000000;
constexpr int64_t units_needed = 10;

// Opened by the name the conversion opens it by; messages name it as the data-file table does.
const std::string master_path = data_file_path(master_file);
constexpr char demo_drive = 'C';
constexpr int32_t step_open_master = 1;
constexpr int32_t step_read_master = 2;

const std::string install_folders[] = {
    std::string(install_dir), std::string(data_folder), std::string(catalogue_dir),
    std::string(install_dir) + "\\SPOOL", std::string(install_dir) + "\\BILDER",
};

void reject_letter() {
  ui().message_box(cp1252("Ungültige Laufwerkbezeichnung"));
  setup_ui().set_setup_letter("");
  setup_ui().focus_setup_letter();
}

// The installation lock, taken in \WTELMORD (lock_folder: a lock that only users who may write
// there can take) from before the first file is written to the end of the run, so that two runs
// on one installation, of any user, never interleave. The folder first: a user who may write the
// installation but not the drive root installs, and a run refused here has made nothing but the
// folder it would share. `made` is the result of making the folder, named when the folder is
// missing still. False, with a message, when the lock is not taken.
bool lock_installation(const std::string& letter, int made) {
  int code = platform::lock_folder(std::string(install_dir));
  if (code == 0) return true;
  if (code == platform::sharing_violation) {
    ui().message_box(cp1252("Ein anderes Setup installiert gerade auf Laufwerk " + letter +
                            ". Starten Sie das Setup bitte erneut, wenn es beendet ist."));
    return false;
  }
  if ((code == platform::file_not_found || code == platform::path_not_found) && made != 0)
    code = made;
  ui().message_box(cp1252("Die Installation auf Laufwerk " + letter +
                          " kann nicht gesperrt werden;Fehler :" + num_to_str(code)));
  return false;
}

// The checks and the unpacking; leaves run_ok 1 only when everything was installed.
void install_on_letter() {
  const std::string field = setup_ui().setup_letter();
  const std::string letter = field.substr(0, 1);
  if (letter.empty() || letter[0] < 'C' || letter[0] > 'Z') return reject_letter();
  if (!target_answers(letter[0])) return;
  if (platform::set_current_dir(letter + ":\\") != 0) return reject_letter();

  const int64_t free_bytes = platform::free_space(platform::current_drive());
  if (free_bytes < 0 || free_bytes / bytes_per_unit < units_needed) {
    ui().message_box(cp1252("Auf dem Laufwerk ist nicht genügend Speicherplatz frei. ") +
                     std::string(product_name) + cp1252(" benötigt mind. ") +
                     std::to_string(units_needed) + " MB");
    return;
  }

  setup_ui().disable_setup_buttons();
  const int made = platform::make_dir(install_folders[0]);
  if (!lock_installation(letter, made)) return;
  for (const auto& folder : install_folders) platform::make_dir(folder);
  platform::clear_io_result();
  begin_replacing();
  setup_ui().hide_setup_prompt();

  extract_archive();
  if (rs().run_ok == 0) return;
  setup_ui().set_status("Sie finden die Programme im Ordner \\WTELMORD auf Laufwerk " + letter);
}

// Opens the master file for reading and closes it again; the result of the opening.
int32_t try_master_file() {
  platform::RecordFile f;
  platform::assign(f, master_path, master_record_size);
  platform::clear_io_result();
  platform::reset(f);
  const int32_t code = platform::take_io_result();
  if (f.is_open()) platform::close(f);
  platform::clear_io_result();
  return code;
}

// A first installation gets the demonstration data from the example set on drive C.
// False when the run must end here (run_ok tells how).
bool give_demonstration_data() {
  rs().io_code = try_master_file();
  if (rs().io_code == 0) return true;
  rs().restore_unattended = 1;
  // Without a person in front of the run nobody chose to replace data the folder holds.
  backup_state().replace_only_same_data = !ui().paces_for_a_person();
  run_backup_window(title_demo_data, false, false, demo_drive);
  backup_state().replace_only_same_data = false;
  if (rs().run_ok == 0) return false;
  rs().io_code = try_master_file();
  return rs().io_code == 0;
}

// Reads the master record and converts older data. A master file that opens but holds no whole
// record stops the program at its read, naming the file, so that no decision is taken on stale
// bytes.
void check_data_version() {
  platform::RecordFile f;
  platform::assign(f, master_path, master_record_size);
  platform::reset(f);
  check_io(step_open_master, master_file_name);
  platform::read_record(f, rs().master_rec.data());
  check_io(step_read_master, master_file_name);
  platform::close(f);
  platform::clear_io_result();
  if (get_data_version(rs().master_rec) != current_data_version) run_conversion();
}

// The record of the new files, and the new files made to stand: run_ok 0 when they could not be,
// and the previous ones are back.
void finish_replacing() {
  const std::string record(install_record_path);
  if (keep_previous(record) != 0 || keep_previous(install_record_temporary) != 0) {
    rs().run_ok = 0;
    return;
  }
  write_install_record();
  // A record that could not be written leaves the previous one, as an unreadable medium would.
  if (!platform::file_exists(record)) put_back_previous(record);
  if (!commit_replacing()) rs().run_ok = 0;
}

}  // namespace

void k_okClick() {
  rs().run_ok = 0;
  install_on_letter();
  if (rs().run_ok == 1 && give_demonstration_data()) check_data_version();
  if (rs().run_ok == 1) finish_replacing();
  // A run that does not succeed leaves the previous program files as they were.
  if (rs().run_ok == 0) roll_back_replacing();
  if (rs().run_ok == 1)
    show_info(info_installation_done, 0, false);
  else
    ui().message_box("Installation abgebrochen");
  program_end(Text<80>(setup_ui().setup_caption()).str());
}
