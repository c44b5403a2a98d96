// The guard and the activation of the setup window.
#include "installer/setup_start.h"

#include <string>

#include "installer/archive_format.h"
#include "installer/checksums.h"
#include "installer/drive_scan.h"
#include "installer/medium_check.h"
#include "installer/setup_ui.h"
#include "platform/drive_probe.h"
#include "platform/drives.h"
#include "platform/path_probe.h"
#include "platform/filesys.h"
#include "platform/system.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"

namespace {

struct GuardName {
  const char* lock;
  const char* message;  // UTF-8
};

constexpr GuardName guard_names[] = {
    {"TELMOR.EXE", "TELMOR läuft bereits!"},
    {"ROZORAR.EXE", "ROZORAR läuft bereits!"},
    {"RUDOD.EXE", "RUDOD läuft bereits!"},
};

constexpr std::size_t source_dir_length = decltype(RunState::source_dir)::capacity;

}  // namespace

void acquire_instance_guard() {
  for (const auto& g : guard_names) {
    const platform::NamedLock lock = platform::create_named_lock(g.lock);
    if (lock == platform::NamedLock::taken) continue;
    if (lock == platform::NamedLock::held_elsewhere) {
      ui().message_box(cp1252(g.message));
    } else {
      // Without a lock a second copy could not be told from none: the start is refused.
      ui().message_box(cp1252("Die Sperre " + std::string(g.lock) + " kann nicht angelegt werden (" +
                              platform::named_lock_folder() + "). Das Setup wird nicht gestartet."));
    }
    platform::end_immediately(1);
  }
}

void refuse_start_without_medium() {
  // source_dir holds 255 characters: a longer start folder would be cut to another folder's name,
  // and the archive and documents beside that one would be installed.
  const std::string folder = platform::current_dir() + "\\";
  if (folder.size() > source_dir_length) {
    const std::string host = platform::resolve_path(platform::current_dir()).host;
    ui().message_box(cp1252("Der Ordner " + host + " ist als Laufwerkspfad länger als " +
                            std::to_string(source_dir_length) +
                            " Zeichen. Das Setup wird nicht gestartet."));
    platform::end_immediately(1);
  }
  // An archive with one of its two files missing is damaged, not absent: the extraction reports it.
  if (platform::file_exists(folder + std::string(archive_directory_name)) ||
      platform::file_exists(folder + std::string(archive_stream_name)))
    return;
  const std::string host = platform::resolve_path(platform::current_dir()).host;
  ui().message_box(cp1252("Im Ordner " + host + " liegt kein Installationsmedium (" +
                          std::string(archive_directory_name) +
                          " fehlt). Starten Sie das Setup im Ordner des Mediums oder mit --medium ORDNER."));
  platform::end_immediately(1);
}

void refuse_silent_medium() {
  const std::string folder = platform::current_dir();
  std::vector<std::string> paths = {folder, folder + "\\" + std::string(checksum_list_name),
                                    folder + "\\" + std::string(signature_name)};
  for (const std::string& name : files_read_from_medium()) paths.push_back(folder + "\\" + name);
  if (platform::paths_answer(paths, drive_scan_bound_ms)) return;
  // Named by its DOS path alone: the host path would be looked up on the drive.
  const std::string drive(1, platform::current_drive());
  ui().log_only("medium: drive " + drive + ": gave no answer within " +
                std::to_string(drive_scan_bound_ms / 1000) + " s");
  ui().message_box("Das Laufwerk " + drive + " antwortet nicht (Installationsmedium in " + folder +
                   "). Das Setup wird nicht gestartet.");
  platform::end_immediately(1);
}

void setup_form_activate() {
  if (!begin_setup_form_activate()) return;
  while (!drive_scan_done(drive_scan_bound_ms)) {
  }
  end_setup_form_activate();
}

bool begin_setup_form_activate() {
  // A drive root "D:\" gives "D:\\": the doubled separator names the same folder.
  rs().source_dir = platform::current_dir() + "\\";
  if (!rs().preset_drive.empty()) {
    setup_ui().set_setup_letter(rs().preset_drive);
    setup_ui().focus_setup_letter();
    return false;
  }
  start_drive_scan();
  return true;
}

void end_setup_form_activate(bool typed_meanwhile) {
  finish_drive_scan();
  if (typed_meanwhile)
    ui().note("drive proposal left out: a letter was typed while the drives were looked at");
  else
    propose_drive();
  setup_ui().focus_setup_letter();
}
