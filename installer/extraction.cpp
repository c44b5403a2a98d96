// extract_archive: directory record and chunk stream to files under \WTELMORD.
#include "installer/extraction.h"

#include <array>
#include <cstdint>
#include <string>

#include "installer/archive_format.h"
#include "installer/file_copy.h"
#include "installer/program_files.h"
#include "installer/setup_ui.h"
#include "platform/drives.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/bytes.h"
#include "runtime/program.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"

namespace {

enum : uint16_t {
  step_open_stream = 1,
  step_open_directory = 2,
  step_read_directory = 3,
  step_create_target = 6,
};

// One directory read and one chunk buffer for the whole run.
ArchiveDirectoryRecord directory_buffer;
std::array<uint8_t, archive_chunk_max> chunk_buffer;

void report_extract_error(uint16_t step, const std::string& name) {
  ui().message_box(cp1252("Probleme bei der Installation;Fehler :") + num_to_str(step) + "/" +
                   num_to_str(rs().io_code) + name + " Bitte wenden Sie sich an KALVEN");
  rs().run_ok = 0;  // program_start may have set it after the first entry
  hourglass_off();
}

// Pending code of a failed transfer, or the fallback when the platform left none.
int failure_code(int fallback) {
  int code = platform::take_io_result();
  return code != 0 ? code : fallback;
}

// Reads `count` chunks from the stream and appends them to `target` (nullptr: discards them).
// Returns 0, or the code of a damaged stream or failed write. Never reads beyond the buffer and
// never writes a chunk that did not arrive whole.
int transfer_chunks(platform::RecordFile& stream, uint16_t count, platform::RecordFile* target) {
  for (uint16_t c = 0; c < count; ++c) {
    uint8_t header[archive_chunk_header];
    if (platform::read_records(stream, header, sizeof header) < sizeof header)
      return failure_code(platform::read_past_end);
    const uint16_t len = get_u16le(header);
    if (len > archive_chunk_max) return platform::read_past_end;
    if (platform::read_records(stream, chunk_buffer.data(), len) < len)
      return failure_code(platform::read_past_end);
    if (target != nullptr && platform::write_records(*target, chunk_buffer.data(), len) < len)
      return failure_code(platform::disk_full);
  }
  return 0;
}

bool is_pdf_name(const std::string& name) { return name.find(".pdf") != std::string::npos; }

}  // namespace

void extract_archive() {
  hourglass_on();
  rs().run_ok = 0;
  uint16_t k = 1;
  platform::set_file_mode(platform::FileMode::read_only);
  platform::clear_io_result();

  platform::RecordFile stream;
  platform::assign(stream, rs().source_dir + archive_stream_name, 1);
  platform::reset(stream);
  rs().io_code = platform::take_io_result();
  if (rs().io_code != 0) return report_extract_error(step_open_stream, "");

  platform::RecordFile directory;
  platform::assign(directory, rs().source_dir + archive_directory_name, archive_directory_size);
  platform::reset(directory);
  rs().io_code = platform::take_io_result();
  if (rs().io_code != 0) return report_extract_error(step_open_directory, "");

  directory_buffer.fill(0);
  platform::read_record(directory, directory_buffer.data());
  rs().io_code = platform::take_io_result();
  const ArchiveDirectory dir = decode_archive_directory(directory_buffer);
  if (rs().io_code != 0) return report_extract_error(step_read_directory, dir.entries[0].name);

  // A count the record cannot hold: nothing is written from such an archive.
  if (dir.count > archive_max_entries) {
    rs().io_code = platform::read_past_end;
    return report_extract_error(step_create_target, "");
  }

  for (k = 1; k <= dir.count; ++k) {
    const ArchiveEntry& entry = dir.entries[k - 1];
    if (entry.name.empty()) continue;

    setup_ui().set_status(entry.name + " wird kopiert");
    wait_ms(10);

    if (!lands_in_install_folder(entry.name, platform::current_dir())) {
      rs().io_code = platform::access_denied;
      return report_extract_error(step_create_target, entry.name);
    }
    // The previous version stays until the run succeeds (program_files.h).
    if (const int code = keep_previous(entry.name); code != 0) {
      rs().io_code = code;
      return report_extract_error(step_create_target, entry.name);
    }
    // As an unpacker does, a link in the entry's place is replaced, never written through.
    platform::RecordFile target;
    platform::assign(target, entry.name, 1);
    platform::rewrite_replacing_link(target);
    rs().io_code = platform::take_io_result();

    int damage = 0;
    if (rs().io_code == platform::sharing_violation && is_pdf_name(entry.name)) {
      // A document held open by a viewer keeps its old content.
      rs().io_code = 0;
      damage = transfer_chunks(stream, entry.chunk_count, nullptr);
    } else if (rs().io_code != 0) {
      return report_extract_error(step_create_target, entry.name);
    } else {
      damage = transfer_chunks(stream, entry.chunk_count, &target);
    }
    if (target.is_open()) platform::close(target);
    platform::clear_io_result();
    if (damage != 0) {
      rs().io_code = damage;
      return report_extract_error(step_create_target, entry.name);
    }

    if (k == 1) {
      program_start(empty_procedure);
      if (rs().run_ok == 0) {
        hourglass_off();
        return;
      }
    }
  }

  platform::close(stream);
  platform::close(directory);
  platform::clear_io_result();
  rs().run_ok = 1;
  setup_ui().set_status("Alle Programmdateien erfolgreich kopiert");
  copy_documents();
  hourglass_off();
}
