// Widget labels of every window. FLTK reads "@" in a label as the start of a drawn symbol (and
// sets aside room for it), so a text such as an e-mail address must have it doubled. Every label
// that shows a text from the catalogue, a file name or other outside text goes through here.
#pragma once

#include <string>

#include "platform/cp1252.h"

// The UTF-8 text with every "@" doubled.
inline std::string utf8_label_text(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    out += c;
    if (c == '@') out += '@';
  }
  return out;
}

// UTF-8 of the Windows-1252 text, every "@" doubled. Not for window captions: FLTK shows those
// unchanged.
inline std::string label_text(const std::string& cp1252_text) {
  return utf8_label_text(to_utf8(cp1252_text));
}
