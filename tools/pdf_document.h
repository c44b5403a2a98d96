// A small PDF writer for the medium's documents: one or more A4 pages of plain text in
// Helvetica with the WinAnsi encoding, so that Windows-1252 texts (umlauts) print as they are.
#pragma once

#include <string>
#include <vector>

// `title` and `lines` are Windows-1252. Lines are set as given; a page holds 48 lines.
std::string make_pdf(const std::string& title, const std::vector<std::string>& lines);
