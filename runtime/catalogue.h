// The numbered message catalogue "TEXTDAT": a file of 94-byte records (kind, number, text[90]),
// grouped by kind E F H I K T U. The file stays open from open_catalogue to the end of the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "runtime/text.h"

// Shows the report of a missing text: the text box of the messages, which look their own texts up
// here and so are handed in at start. Without one a missing text is not reported.
using MissingTextReport = void (*)(const std::string& title, const std::string& text,
                                   uint16_t help_topic);

struct CatalogueIndexEntry {
  uint16_t number;
  uint16_t record;
};
struct CatalogueGroup {
  uint16_t before = 0;  // entries of the groups before this one
  uint16_t count = 0;
};

// State of the catalogue: the open file, its index, and how a missing text is reported. One
// instance, reached through catalogue_state().
struct CatalogueState {
  // Outcome of open_catalogue and of the last record read.
  bool catalogue_ok = false;
  // 0 until program_start succeeds: whether a missing text is reported in the text box.
  uint8_t report_missing_texts = 0;
  MissingTextReport missing_text_report = nullptr;
  // A missing-text report is on screen: its own button captions come from the catalogue too, and
  // a missing one must not open a report of the report.
  bool report_open = false;
  platform::RecordFile catalogue_file;
  std::vector<CatalogueIndexEntry> entries;  // entry j of the index is entries[j - 1]
  std::array<CatalogueGroup, 8> groups{};    // groups[1] .. groups[7]; [0] unused
};

CatalogueState& catalogue_state();
// Closes the catalogue and goes back to the state of program start, reporter included (tests).
void reset_catalogue_state();

void set_missing_text_report(MissingTextReport report);

void open_catalogue(const std::string& folder);
std::string read_catalogue_record(char kind, uint16_t number);
std::string catalogue_lookup(char kind, uint16_t number, const std::string& insert);
std::string error_text(uint16_t number);     // text[80], uses and empties error_insert
std::string question_text(uint16_t number);  // text[164]
std::string info_text(uint16_t number);      // text[164], uses and empties msg_insert
std::string plain_text(uint16_t number);     // text[80]
std::string title_text(uint16_t number);     // text[80]
// Closes the catalogue and empties the index (tests).
void close_catalogue();
