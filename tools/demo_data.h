// The demonstration data: the eight data files of a small pond farm at data version "2.01",
// text fields filled with invented names, every number field zero.
#pragma once

#include <map>
#include <string>

// File name (upper case, as in the data-file table) -> file content.
std::map<std::string, std::string> make_demo_data();
