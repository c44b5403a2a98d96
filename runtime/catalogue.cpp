// The message catalogue: index building at start, text fetches with one-shot inserts, and the
// report of a missing text.
#include "runtime/catalogue.h"

#include <array>
#include <vector>

#include "platform/io_result.h"
#include "platform/record_file.h"
#include "runtime/catalogue_format.h"
#include "runtime/run_state.h"
#include "runtime/utilities.h"

namespace {

// Indexes the catalogue file once at opening and reads each text from disk when it is asked for.
// open_catalogue fills the entries and groups of the shared state; read_catalogue_record uses them
// to find a record, reads it through the file that stayed open and leaves the outcome in
// catalogue_ok. catalogue_lookup then fills in the insert or has a missing text reported, and the
// short functions at the end fix the kind and the length limit. Until open_catalogue has run, the
// groups are empty and lookups yield empty texts.
CatalogueState state;

constexpr std::string_view placeholder = "$$$";

std::string cut(const std::string& s, std::size_t n) { return s.substr(0, n); }

}  // namespace

CatalogueState& catalogue_state() { return state; }

// The assignment also drops the old record file, and a descriptor still open in it is closed
// without leaving a result code.
void reset_catalogue_state() { state = CatalogueState{}; }

void set_missing_text_report(MissingTextReport report) { state.missing_text_report = report; }

// The reporter stays set, but report_missing_texts falls back to 0; as open_catalogue starts here,
// reporting must be switched on again after each opening.
void close_catalogue() {
  platform::close(state.catalogue_file);
  platform::clear_io_result();
  state.entries.clear();
  state.groups = {};
  state.catalogue_ok = false;
  state.report_missing_texts = 0;
  state.report_open = false;
}

void open_catalogue(const std::string& folder) {
  close_catalogue();
  const std::string path = cut(folder, 20) + "\\text.txt";

  // The catalogue is only ever read; a read-only medium or file must not stop the start.
  const platform::FileMode mode = platform::file_mode();
  platform::set_file_mode(platform::FileMode::read_only);
  platform::clear_io_result();
  platform::assign(state.catalogue_file, path, catalogue_record_size);
  platform::reset(state.catalogue_file);
  // The mode is run-wide, so it is put back before anything else can open a file with it.
  platform::set_file_mode(mode);
  rs().io_code = platform::take_io_result();
  state.catalogue_ok = rs().io_code == 0;

  if (state.catalogue_ok) {
    const int64_t size = platform::file_size(state.catalogue_file);
    int g = 0;
    uint16_t c = 0;
    // A greater kind byte starts the next group, and 'A' lies below the first kind, E. With three
    // E texts and then two F texts, the first F sets groups[1].count to 3 and groups[2].before to
    // 3. A smaller kind byte opens no group; its record counts in the current one.
    unsigned char current = 'A';
    // Read in runs of records: one read per record made the start slow on a large catalogue.
    constexpr std::size_t run = 64;
    std::array<uint8_t, run * catalogue_record_size> records;
    std::size_t in_run = 0, next = 0;
    for (int64_t k = 0; k < size; ++k) {
      // More records than the index holds is outside the format: refused.
      if (state.entries.size() == catalogue_max_records) {
        state.catalogue_ok = false;
        break;
      }
      if (next == in_run) {
        // The records before a failed or short read are indexed, as they were read.
        if (!state.catalogue_ok) break;
        // A file of 100 records is read as runs of 64 and 36.
        const auto want = static_cast<std::size_t>(std::min<int64_t>(run, size - k));
        in_run = platform::read_records(state.catalogue_file, records.data(), want);
        next = 0;
        state.catalogue_ok = in_run == want && platform::peek_io_result() == 0;
        if (in_run == 0) break;
      }
      const uint8_t* buf = records.data() + next++ * catalogue_record_size;
      const unsigned char kind = buf[0];
      if (kind > current) {
        ++g;
        if (g > 1 && g - 1 < static_cast<int>(state.groups.size())) state.groups[g - 1].count = c;
        if (g < static_cast<int>(state.groups.size())) state.groups[g].before = static_cast<uint16_t>(state.entries.size());
        current = kind;
        c = 0;
      }
      ++c;
      state.entries.push_back(CatalogueIndexEntry{decode_catalogue_record(buf).number,
                                   static_cast<uint16_t>(k)});
    }
    if (state.catalogue_ok) {
      if (g >= 1 && g < static_cast<int>(state.groups.size())) state.groups[g].count = c;
      // An empty file or a size of -1 skips the loop, leaves g at 0 and so fails here.
      state.catalogue_ok = g == 7;
    }
  }
  platform::clear_io_result();
}

// Searches the kind's group in file order, so the first of two records with the same number wins.
// catalogue_ok turns true only on a matching read, which tells an empty text from a missing one.
std::string read_catalogue_record(char kind, uint16_t number) {
  platform::clear_io_result();
  state.catalogue_ok = false;
  const int g = catalogue_group(kind);
  if (g == 0 || state.groups[g].count == 0) return {};
  // j counts from 1: with before 3 and count 2 it runs over 4 and 5, which are entries[3] and
  // entries[4].
  for (std::size_t j = state.groups[g].before + 1u; j <= std::size_t{state.groups[g].before} + state.groups[g].count;
       ++j) {
    if (j > state.entries.size()) break;
    const CatalogueIndexEntry& e = state.entries[j - 1];
    if (e.number != number) continue;
    std::array<uint8_t, catalogue_record_size> buf{};
    platform::seek(state.catalogue_file, e.record);
    bool read = platform::read_record(state.catalogue_file, buf.data());
    platform::clear_io_result();
    if (!read) return {};
    const CatalogueRecord r = decode_catalogue_record(buf.data());
    // The index holds no kind of its own, so the record itself must confirm both kind and number.
    state.catalogue_ok = r.kind == kind && r.number == number;
    return state.catalogue_ok ? r.text : std::string{};
  }
  return {};
}

std::string catalogue_lookup(char kind, uint16_t number, const std::string& insert) {
  const std::string ins = cut(insert, 80);
  std::string text = read_catalogue_record(kind, number);
  if (!state.catalogue_ok) {
    if (kind == 'H') return {};
    if (state.report_missing_texts == 1 && !state.report_open &&
        state.missing_text_report != nullptr) {
      // The destructor lowers the flag even if the report is left by an exception; a flag left up
      // would silence later reports.
      struct Open {
        Open() { state.report_open = true; }
        ~Open() { state.report_open = false; }
      } open;
      state.missing_text_report("TEXTDAT-Fehler",
                                "TEXTDAT not ok.:" + std::string(1, kind) + num_to_str(number, 4), 0);
    }
    return {};
  }
  const auto at = text.find(placeholder);
  // Only the first placeholder is filled. A text of 90 bytes loses 3 and gains up to 80, which
  // makes 167, hence the cut to 164.
  if (at != std::string::npos)
    text = cut(text.substr(0, at) + ins + text.substr(at + placeholder.size(), 99), 164);
  return text;
}

std::string error_text(uint16_t number) {
  std::string t = catalogue_lookup('E', number, rs().error_insert);
  // Emptied even when the text was missing, so that the insert cannot turn up in a later message.
  rs().error_insert.clear();
  return cut(t, 80);
}

std::string question_text(uint16_t number) { return catalogue_lookup('F', number, {}); }

std::string info_text(uint16_t number) {
  std::string t = catalogue_lookup('I', number, rs().msg_insert);
  rs().msg_insert.clear();
  return t;
}

std::string plain_text(uint16_t number) { return cut(catalogue_lookup('T', number, {}), 80); }

std::string title_text(uint16_t number) { return cut(catalogue_lookup('U', number, {}), 80); }
