// Version conversion: brings the data files in \WTELMORD\TMR up to data version "2.01" in place.
// Called by the installation run when master_rec holds another version; the outcome is run_ok
// (1: the data are at "2.01" now, 0: not converted, after a message). I/O failures end the
// program through check_io and leave the version mark unchanged, so the next run converts again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/data_files.h"

// The current data version.
constexpr std::string_view current_data_version = "2.01";

// Shows the conversion window Tumsetzroutfrm modally; its timer runs umsetzrout::Timer1Timer.
void run_conversion();

// Character-code order of version texts; a prefix sorts before the longer text.
bool version_sorts_before(std::string_view a, std::string_view b);

// The empty record of a yearly file for `year`: zeros, the year, and in teich.dat the entry labels
// "1" .. "150". `record` holds layout.record_size bytes.
void make_empty_yearly_record(uint8_t* record, const YearlyLayout& layout, uint16_t year);

namespace umsetzrout {
// The conversion run, the body of the window's one-shot timer event.
void Timer1Timer();
}  // namespace umsetzrout
