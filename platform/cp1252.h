// Windows-1252 <-> UTF-8. The program's texts and DOS file names are Windows-1252; the host's
// file names and the screen are UTF-8.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to Windows-1252; characters without a code become '?'.
std::string cp1252(std::string_view utf8);
// Windows-1252 to UTF-8.
std::string to_utf8(std::string_view cp1252_bytes);
// Upper case of the ASCII letters a to z only, as the old name comparisons do.
constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upper_ascii(std::string_view s);
