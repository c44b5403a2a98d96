// copy_file and the document copies that follow the archive.
#include "installer/file_copy.h"

#include <cstdint>
#include <string>
#include <vector>

#include "installer/program_files.h"
#include "platform/cp1252.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"

namespace {

// The free space must exceed the source's size by this margin.
constexpr int64_t free_space_margin = 4096;
// The example backup set runs to megabytes: copied in runs this long, not 4 KB at a time.
constexpr std::size_t copy_buffer_size = 256 * 1024;

std::vector<uint8_t> copy_buffer(copy_buffer_size);

bool give_up(platform::RecordFile& source, platform::RecordFile& target) {
  if (target.is_open()) platform::close(target);
  if (source.is_open()) platform::close(source);
  return false;
}

}  // namespace

// Paths are used whole: a medium folder deep enough to pass 80 characters would otherwise name
// no file, and its documents and example set would be skipped without a word.
bool copy_file(std::string_view source_path, std::string_view target_path) {
  platform::RecordFile source, target;
  platform::clear_io_result();
  platform::assign(source, source_path, 1);
  platform::reset(source);
  rs().io_code = platform::take_io_result();
  if (rs().io_code != 0) return false;

  // The free space is that of the current drive, wherever the target lies.
  const int64_t needed = platform::file_size(source) + free_space_margin;
  if (platform::free_space(platform::current_drive()) < needed) {
    give_up(source, target);
    platform::clear_io_result();
    return false;
  }

  // Started from the target folder, source and target are one file: emptying the target would
  // empty the source before it is read.
  if (platform::same_file(source, target_path)) {
    platform::close(source);
    platform::clear_io_result();
    return true;
  }
  platform::assign(target, target_path, 1);
  platform::rewrite(target);
  rs().io_code = platform::take_io_result();
  if (rs().io_code != 0) return give_up(source, target);

  while (!platform::at_eof(source)) {
    const std::size_t got = platform::read_records(source, copy_buffer.data(), copy_buffer.size());
    if (got == 0) return give_up(source, target);
    if (platform::write_records(target, copy_buffer.data(), got) < got)
      return give_up(source, target);
  }
  platform::close(target);
  platform::close(source);
  platform::clear_io_result();
  return true;
}

std::vector<std::string> document_names() {
  return {
      std::string(product_name) + "-Handbuch.pdf",
      "Informationen zu " + std::string(product_name) + "-Demo.pdf",
      cp1252("Ratgeber für Vereinsbuchführung.pdf"),
      "Struktur des Kontenrahmens.pdf",
  };
}

std::vector<std::string> example_set_names() {
  return {std::string(short_name) + "00000.W01", std::string(short_name) + "00000.001"};
}

void copy_documents() {
  for (const auto& name : document_names()) {
    const std::string target = std::string(install_dir) + "\\" + name;
    // A document not copied keeps its previous version.
    if (keep_previous(target) == 0 && !copy_file(rs().source_dir + name, target))
      put_back_previous(target);
  }
  platform::clear_io_result();

  const std::string set_directory = example_set_names()[0];
  const std::string set_data = example_set_names()[1];
  if (!platform::file_exists(rs().source_dir + set_directory)) return;
  // backup_dir starts with a backslash: "C:\" + backup_dir doubles the separator.
  platform::make_dir("c:\\" + std::string(backup_dir));
  const std::string backup_folder = "C:\\" + std::string(backup_dir) + "\\";
  copy_file(rs().source_dir + set_directory, backup_folder + set_directory);
  copy_file(rs().source_dir + set_data, backup_folder + set_data);
  platform::clear_io_result();
}
