// The fatal I/O check and the numbered error report.
#include "runtime/io_check.h"

#include <string>

#include "platform/io_result.h"
#include "platform/system.h"
#include "runtime/bytes.h"
#include "runtime/catalogue.h"
#include "runtime/master_record.h"
#include "runtime/message_numbers.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/run_state.h"
#include "runtime/ui.h"
#include "runtime/utilities.h"

namespace {

// Changes only the copy of the record in memory. The code is cut to its low 16 bits, so -1 would
// read back as 65535.
void record_error(uint8_t kind, int32_t step, int32_t code) {
  auto& m = rs().master_rec;
  set_error_kind(m, kind);
  set_error_step(m, step);
  set_error_io_code(m, static_cast<uint16_t>(code));
}

// cleanup_procedure is unset before program_start; calling it then would crash the stop.
void run_cleanup() {
  if (rs().cleanup_procedure != nullptr) rs().cleanup_procedure();
}

}  // namespace

void check_io(int32_t step, std::string_view file) {
  rs().io_code = platform::take_io_result();
  if (rs().io_code != 0) fatal_io_error(step, rs().io_code, file);
}

// Step 12 and code 5 end the text in "  12:  5"; a number wider than its field is kept whole, so
// step 12345 takes five places.
std::string fatal_message(int32_t step, int32_t code) {
  return Text<80>(error_text(error_fatal_file_access) + " " + num_to_str(step, 4) + ":" +
                  num_to_str(code, 3))
      .str();
}

void fatal_io_error(int32_t step, int32_t code, std::string_view file) {
  const std::string message = fatal_message(step, code);
  if (!file.empty())
    ui().note("fatal stop at step " + std::to_string(step) + ", code " + std::to_string(code) +
              ": " + std::string(file));
  const std::string title = plain_text(text_fatal_error);
  show_text_box(title, message, 0);
  // Recorded before the cleanup runs, so the cleanup procedure already finds kind, step and code
  // in master_rec.
  record_error(2, step, code);
  run_cleanup();
  // The stop skips program_end: its temporary list files go here.
  remove_list_files();
  platform::stop_program(2);
}

// Unlike a fatal stop this returns, though it runs the cleanup procedure too: a second report runs
// it again. The list files stay.
void report_error(int32_t number) {
  const Text<80> message(error_text(error_internal) + " " + num_to_str(number));
  show_text_box("", message, 0);
  record_error(4, number, 0);
  run_cleanup();
}
