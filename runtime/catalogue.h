// The numbered message catalogue "TEXTDAT": a file of 94-byte records (kind, number, text[90]),
// grouped by kind E F H I K T U. The file stays open from open_catalogue to the end of the run.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/text.h"

// Outcome of open_catalogue and of the last record read.
extern bool catalogue_ok;
// 0 until program_start succeeds: whether a missing text is reported in the text box.
extern uint8_t report_missing_texts;

// Shows the report of a missing text: the text box of the messages, which look their own texts up
// here and so are handed in at start. Without one a missing text is not reported.
using MissingTextReport = void (*)(const std::string& title, const std::string& text,
                                   uint16_t help_topic);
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
