// Demonstration data files. Yearly files hold one record per year from 2013 on; the demo fills
// the year 2026 and leaves the other years as the application's empty records.
#include "tools/demo_data.h"

#include <functional>
#include <vector>

#include "conversion/data_files.h"
#include "conversion/umsetzrout.h"
#include "runtime/text.h"

namespace {

// Builds the demonstration files in memory and hands them back as a map from file name to bytes;
// nothing here touches the disk. For a yearly file, make_demo_data passes yearly_file a layout and
// a small fill function. yearly_file makes the run of empty records and calls the fill function on
// the demo year's record alone. The fill functions walk the name tables, find each entry's place
// through entry and write the text through put.
constexpr uint16_t demo_year = 2026;
// demo_year has to fall inside this span, or no record is ever filled. Counted from 2013, 2026 is
// record 13.
constexpr std::size_t years = 30;  // records 0..29: 2013..2042

const char* const ponds[][3] = {
    {"Karpfenteich Nord", "Streckteich", "Schönau"},
    {"Karpfenteich Süd", "Abwachsteich", "Schönau"},
    {"Mühlteich", "Brutvorstreckteich", "Auental"},
    {"Schleienweiher", "Abwachsteich", "Auental"},
    {"Winterung 1", "Winterteich", "Hofstelle"},
    {"Winterung 2", "Winterteich", "Hofstelle"},
    {"Forellenrinne", "Durchflussanlage", "Quellhang"},
    {"Hechtgraben", "Nebenteich", "Wiesengrund"},
};
const char* const halls[][2] = {
    {"Bruthalle A", "Zugergläser"},
    {"Bruthalle B", "Rinnen"},
    {"Hälterung", "Becken 1-6"},
};
const char* const broods[] = {"Karpfen K1 Frühjahr", "Schleie S1", "Zander Z1", "Regenbogenforelle R1"};
const char* const feeds[] = {"Karpfenfutter 30/7 Pellets", "Weizen geschrotet", "Lupine",
                             "Forellenfutter 3 mm", "Brutfutter Staub"};
const char* const limes[] = {"Branntkalk Winterung", "Kohlensaurer Kalk Teichboden",
                             "Kalkmergel Zulauf"};

// The width counts Windows-1252 bytes, not those of the UTF-8 literal: "Schönau" is 8 bytes in the
// source and 7 in the record.
void put(uint8_t* p, std::size_t width, const char* utf8) { put_text(p, width, cp1252(utf8)); }

// One buffer serves all the years, so the empty record has to be made afresh on each pass;
// otherwise the names of 2026 would show up again in 2027.
std::string yearly_file(const YearlyLayout& layout, const std::function<void(uint8_t*)>& fill) {
  std::string out;
  std::vector<uint8_t> record(layout.record_size);
  for (std::size_t k = 0; k < years; ++k) {
    const uint16_t year = static_cast<uint16_t>(first_year + k);
    make_empty_yearly_record(record.data(), layout, year);
    if (year == demo_year) fill(record.data());
    out.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return out;
}

uint8_t* entry(uint8_t* record, const YearlyLayout& l, std::size_t i) {
  return record + yearly_entry_offset(l, i);
}

}  // namespace

std::map<std::string, std::string> make_demo_data() {
  std::map<std::string, std::string> files;

  MasterRecord master{};
  set_data_version(master, current_data_version);
  files["STAMM.DAT"] = std::string(reinterpret_cast<const char*>(master.data()), master.size());

  PpRecord pp{};
  set_pp_leading_text(pp, std::string(1, '\x01'));
  files["PP.DAT"] = std::string(reinterpret_cast<const char*>(pp.data()), pp.size());

  files["TEICH.DAT"] = yearly_file(teich_layout, [](uint8_t* r) {
    // Numbering starts at 1, so entry 0 stays as the empty record left it; the eight ponds take
    // entries 1 to 8.
    std::size_t i = 1;
    for (const auto& p : ponds) {
      uint8_t* e = entry(r, teich_layout, i++);
      put(e + teich_entry::label, teich_entry::label_length, p[0]);
      put(e + teich_entry::text_2, 25, p[1]);
      put(e + teich_entry::text_3, 12, p[2]);
    }
  });
  files["HALLE.DAT"] = yearly_file(halle_layout, [](uint8_t* r) {
    std::size_t i = 1;
    for (const auto& h : halls) {
      uint8_t* e = entry(r, halle_layout, i++);
      put(e + halle_entry::text_1, 25, h[0]);
      put(e + halle_entry::text_2, 12, h[1]);
    }
  });
  files["BRUT.DAT"] = yearly_file(brut_layout, [](uint8_t* r) {
    std::size_t i = 1;
    for (const char* b : broods) put(entry(r, brut_layout, i++) + brut_entry::text_1, 25, b);
  });
  files["FUTTER.DAT"] = yearly_file(futter_layout, [](uint8_t* r) {
    std::size_t i = 1;
    for (const char* f : feeds) put(entry(r, futter_layout, i++) + futter_entry::text_1, 35, f);
  });
  files["KALK.DAT"] = yearly_file(kalk_layout, [](uint8_t* r) {
    std::size_t i = 1;
    for (const char* k : limes) put(entry(r, kalk_layout, i++) + kalk_entry::text_1, 35, k);
  });
  // The name is entered with no content, so that whoever walks the map still meets this file.
  files["ERRTEXT.DAT"] = std::string();
  return files;
}
