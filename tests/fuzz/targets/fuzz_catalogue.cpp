// Fuzz target of the message catalogue: the input is text.txt, opened and asked for texts of
// every kind.
#include "tests/fuzz/targets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "tests/fuzz/harness.h"

using namespace fuzz;

// Plants the input as text.txt, opens it through the real catalogue and compares what the fetches
// return with a direct decoding of the same bytes. The single fetches must return the file's own
// texts or nothing; the composed texts must keep their length limits and use up their inserts.
// Reading must neither end the program nor change a file.
int fuzz_catalogue(const uint8_t* data, std::size_t size) {
  World w("C");
  // Must precede the run, since the lambda sets it only once open_catalogue has returned.
  last_whole = false;
  const std::string_view bytes = as_text(data, size);
  w.put('C', "WTELMORD/TDB/text.txt", bytes);
  const Tree& before = w.before();

  const CatalogueDecode file = decode_catalogue(bytes);
  std::set<uint16_t> numbers{0, 1, 32, 9603, 65535};
  for (const auto& r : file.records) {
    // Tested before each insertion, so the set stops at 48 numbers and a file with thousands of
    // records does not slow the input down.
    if (numbers.size() >= 48) break;
    numbers.insert(r.number);
  }
  auto in_file = [&](char kind, uint16_t number, const std::string& text) {
    return std::any_of(file.records.begin(), file.records.end(), [&](const CatalogueRecord& r) {
      return r.kind == kind && r.number == number && r.text == text;
    });
  };

  const bool ended = ends_program([&] {
    open_catalogue("C:\\WTELMORD\\TDB");
    const bool opened = catalogue_state().catalogue_ok;
    last_whole = opened;
    // After a failed opening the incomplete index may still find texts; they too must be the
    // file's own.
    for (char kind : std::string_view("EFHIKTUA\xC4")) {
      for (uint16_t n : numbers) {
        const std::string t = read_catalogue_record(kind, n);
        // catalogue_ok is read after the fetch on the line above and speaks for that fetch, not
        // for the opening.
        if (catalogue_state().catalogue_ok && !in_file(kind, n, t))
          fail(std::string("text ") + kind + std::to_string(n) + " is not the file's");
        if (!catalogue_state().catalogue_ok && !t.empty()) fail("a text came with a failed fetch");
      }
    }
    // The fetches of every kind, with inserts that hold the placeholder themselves.
    set_missing_text_report(show_text_box);
    // Reporting is switched on only for a catalogue that opened.
    catalogue_state().report_missing_texts = opened ? 1 : 0;
    for (uint16_t n : numbers) {
      rs().error_insert = std::string(70, 'e') + "$$$";
      if (error_text(n).size() > 80) fail("error text longer than 80");
      if (!rs().error_insert.empty()) fail("error insert not used up");
      if (question_text(n).size() > 164) fail("question text longer than 164");
      // Set just before info_text, which must leave it empty; each round therefore needs a new
      // one.
      rs().msg_insert = "$$$" + std::string(100, 'i');
      if (info_text(n).size() > 164) fail("info text longer than 164");
      if (!rs().msg_insert.empty()) fail("message insert not used up");
      if (plain_text(n).size() > 80) fail("caption longer than 80");
      if (title_text(n).size() > 80) fail("title longer than 80");
    }
  });
  if (ended) fail("fetching texts ended the program");
  check_files_closed(w, "the catalogue", ended);
  close_catalogue();
  changes_only_under(before, w.after(), {}, "the catalogue");
  return 0;
}
