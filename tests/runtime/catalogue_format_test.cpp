// The catalogue record layout, the source parser's format checks and the listing round trip.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "runtime/catalogue_format.h"
#include "runtime/constants.h"
#include "runtime/text.h"

namespace {

// F to U, one text each; `extra_t` lines go into the T group.
std::string all_kinds_tail(const std::string& extra_t = "") {
  return "F 1 f\nH 1 h\nI 1 i\nK 1 k\nT 1 t\n" + extra_t + "U 1 u\n";
}

TEST(CatalogueFormat, RecordLayoutIsKindNumberAndLengthPrefixedText) {
  const auto rec = encode_catalogue_record({'T', 0x2582, cp1252("Schließen")});
  ASSERT_EQ(rec.size(), 94u);
  EXPECT_EQ(rec[0], 'T');
  EXPECT_EQ(rec[1], 0x82);  // little-endian number
  EXPECT_EQ(rec[2], 0x25);
  EXPECT_EQ(rec[3], 9);     // length byte
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rec[4]), 9), "Schlie\xDF" "en");
  for (std::size_t i = 13; i < rec.size(); ++i) EXPECT_EQ(rec[i], 0) << "byte " << i;
}

TEST(CatalogueFormat, DecodeCapsALengthByteAboveNinety) {
  std::array<uint8_t, 94> rec{};
  rec[0] = 'I';
  rec[3] = 200;  // damaged length
  for (std::size_t i = 4; i < rec.size(); ++i) rec[i] = 'x';
  const CatalogueRecord r = decode_catalogue_record(rec.data());
  EXPECT_EQ(r.text.size(), 90u);
}

TEST(CatalogueFormat, DecodeReportsAPartialRecordAtTheEnd) {
  std::string bytes = encode_catalogue({{'E', 1, "a"}, {'F', 2, "b"}});
  bytes += "xyz";
  const CatalogueDecode d = decode_catalogue(bytes);
  ASSERT_EQ(d.records.size(), 2u);
  EXPECT_EQ(d.records[1], (CatalogueRecord{'F', 2, "b"}));
  EXPECT_EQ(d.trailing_bytes, 3u);
}

TEST(CatalogueFormat, SourceKeepsBlanksOfTheTextAndSkipsComments) {
  const std::string src =
      "# comment\r\n"
      "\n"
      "   # indented comment\n"
      "E 9603 Fehler  bei $$$ \r\n"
      "E 12\n" +
      all_kinds_tail("T 9904  Zusatz\n");
  const CatalogueSource s = parse_catalogue_source(src);
  ASSERT_TRUE(s.ok()) << s.error;
  ASSERT_EQ(s.records.size(), 9u);
  EXPECT_EQ(s.records[0], (CatalogueRecord{'E', 9603, "Fehler  bei $$$ "}));
  EXPECT_EQ(s.records[1], (CatalogueRecord{'E', 12, ""}));
  EXPECT_EQ(s.records[7], (CatalogueRecord{'T', 9904, " Zusatz"}));
}

TEST(CatalogueFormat, TextLengthCountsWindows1252Bytes) {
  // 90 umlauts are 180 bytes of UTF-8 but 90 bytes in the file: allowed.
  std::string umlauts;
  for (int i = 0; i < 90; ++i) umlauts += "ä";
  const CatalogueSource ok = parse_catalogue_source("E 1 " + umlauts + "\n" + all_kinds_tail());
  ASSERT_TRUE(ok.ok()) << ok.error;
  EXPECT_EQ(ok.records[0].text, std::string(90, '\xE4'));

  const CatalogueSource bad =
      parse_catalogue_source("E 1 " + std::string(91, 'x') + "\n" + all_kinds_tail());
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_line, 1);
  EXPECT_NE(bad.error.find("91 bytes"), std::string::npos) << bad.error;
}

struct BadSource {
  const char* name;
  std::string source;
  int line;              // expected error line, 0 for a whole-file fault
  const char* fragment;  // part of the message
};

class CatalogueSourceRefused : public testing::TestWithParam<BadSource> {};

TEST_P(CatalogueSourceRefused, NamesTheLine) {
  const CatalogueSource s = parse_catalogue_source(GetParam().source);
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(s.records.empty());
  EXPECT_EQ(s.error_line, GetParam().line);
  EXPECT_NE(s.error.find(GetParam().fragment), std::string::npos) << s.error;
  if (GetParam().line > 0) {
    EXPECT_EQ(s.error.rfind("line " + std::to_string(GetParam().line) + ":", 0), 0u) << s.error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueSourceRefused,
    testing::Values(
        BadSource{"KindOutOfOrder", "E 1 a\nI 1 i\nF 1 f\nH 1 h\nK 1 k\nT 1 t\nU 1 u\n", 3, "E F H I K T U"},
        BadSource{"EAfterU", "E 1 e\n" + all_kinds_tail() + "E 2 spät\n", 8, "kind E"},
        BadSource{"NoKGroup", "E 1 e\nF 1 f\nH 1 h\nI 1 i\nT 1 t\nU 1 u\n", 0, "missing: K"},
        BadSource{"Empty", "# nothing\n", 0, "missing: E F H I K T U"},
        BadSource{"UnknownKind", "E 1 e\nX 1 x\n" + all_kinds_tail(), 2, "unknown kind"},
        BadSource{"LowerCaseKind", "e 1 e\n" + all_kinds_tail(), 1, "unknown kind"},
        BadSource{"NumberTooLarge", "E 65536 e\n" + all_kinds_tail(), 1, "0 to 65535"},
        BadSource{"NoNumber", "E text\n" + all_kinds_tail(), 1, "0 to 65535"},
        BadSource{"NumberGluedToText", "E 12x\n" + all_kinds_tail(), 1, "one blank"},
        BadSource{"IndentedText", " E 1 e\n" + all_kinds_tail(), 1, "start with its kind"},
        BadSource{"NoWindows1252Code", "E 1 \xE6\xBC\xA2\n" + all_kinds_tail(), 1, "Windows-1252"},
        BadSource{"BrokenUtf8", "E 1 \xC3(\n" + all_kinds_tail(), 1, "UTF-8"},
        BadSource{"Tab", "E 1 a\tb\n" + all_kinds_tail(), 1, "control character"}),
    [](const testing::TestParamInfo<BadSource>& p) { return std::string(p.param.name); });

TEST(CatalogueFormat, AtMostFiveThousandTexts) {
  std::string src = all_kinds_tail();
  src = "E 0 e\n" + src;  // 7 records
  std::string more;
  for (int i = 0; i < 4993; ++i) more += "U " + std::to_string(i + 10) + " u\n";
  const CatalogueSource full = parse_catalogue_source(src + more);
  ASSERT_TRUE(full.ok()) << full.error;
  EXPECT_EQ(full.records.size(), 5000u);

  const CatalogueSource over = parse_catalogue_source(src + more + "U 9 u\n");
  EXPECT_FALSE(over.ok());
  EXPECT_EQ(over.error_line, 5001);
  EXPECT_NE(over.error.find("5000"), std::string::npos);
}

TEST(CatalogueFormat, ListingParsesBackToTheSameRecords) {
  const std::string src = "E 9404 Die Datei $$$ fehlt\nE 3  führendes Leerzeichen\n" +
                          all_kinds_tail("T 9604 Schließen\nT 0 \n");
  const CatalogueSource s = parse_catalogue_source(src);
  ASSERT_TRUE(s.ok()) << s.error;
  const std::string listed = list_catalogue(decode_catalogue(encode_catalogue(s.records)).records);
  const CatalogueSource again = parse_catalogue_source(listed);
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(again.records, s.records);
}

TEST(CatalogueFormat, ListingShowsControlBytesAndOddKindsAsQuestionMarks) {
  EXPECT_EQ(list_catalogue({{'\x01', 5, "a\nb"}}), "? 5 a?b\n");
}

CatalogueSource delivered_catalogue() {
  std::ifstream in(std::string(TELMOR_SOURCE_DIR) + "/medium/catalogue.txt", std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return parse_catalogue_source(ss.str());
}

// The delivered catalogue holds every text the program fetches, with "$$$" where an insert
// is handed over.
TEST(DeliveredCatalogue, HoldsEveryTextThePartsUse) {
  const CatalogueSource s = delivered_catalogue();
  ASSERT_TRUE(s.ok()) << s.error;
  auto find = [&](char kind, uint16_t number) -> const CatalogueRecord* {
    for (const auto& r : s.records)
      if (r.kind == kind && r.number == number) return &r;
    return nullptr;
  };
  struct Need {
    char kind;
    uint16_t number;
    bool insert;
  };
  const Need needs[] = {
      {'E', 9602, false}, {'E', 9603, false}, {'E', 9403, false}, {'E', 9404, true},
      {'E', 9406, false}, {'F', 9910, false}, {'I', 32, false},   {'I', 9403, true},
      {'I', 9404, false}, {'I', 9405, false}, {'I', 9406, false}, {'I', 9407, true},
      {'I', 9408, false}, {'I', 9409, false}, {'I', 9410, true},  {'I', 9414, true},
      {'I', 9415, true},  {'I', 9601, true},  {'I', 9910, true},  {'T', 9510, false},
      {'T', 9802, false}, {'T', 9901, false}, {'T', 9904, false}, {'T', 9907, false},
      {'T', 9929, false}, {'U', 2300, false},
  };
  for (const Need& n : needs) {
    const CatalogueRecord* r = find(n.kind, n.number);
    ASSERT_NE(r, nullptr) << n.kind << n.number;
    EXPECT_FALSE(r->text.empty()) << n.kind << n.number;
    EXPECT_EQ(r->text.find("$$$") != std::string::npos, n.insert) << n.kind << n.number;
  }
  for (uint16_t t = 9601; t <= 9610; ++t) EXPECT_NE(find('T', t), nullptr) << "T" << t;
  for (uint16_t topic : {942, 962, 965}) {
    int lines = 0;
    for (uint16_t l = 0; l < 10; ++l) lines += find('H', static_cast<uint16_t>(topic * 10 + l)) != nullptr;
    EXPECT_GT(lines, 0) << "help topic " << topic;
  }
  // The backup window's warning is T9901 followed by T9904, at most 160 characters.
  EXPECT_LE(find('T', 9901)->text.size() + find('T', 9904)->text.size(), 160u);
}

// Every delivered text, with the longest insert the program ever hands it and what the program
// appends to it, fits the field that shows it: nothing is cut before the user reads it.
TEST(DeliveredCatalogue, EveryTextFitsItsFieldWithTheLongestInsert) {
  const CatalogueSource s = delivered_catalogue();
  ASSERT_TRUE(s.ok()) << s.error;
  // Help lines stand in the help window's text field, 601 pixels wide in a fixed-pitch face of 13
  // pixels, 8 pixels a character.
  constexpr std::size_t help_line_width = 601 / 8;
  const std::map<char, std::size_t> field = {{'E', 80}, {'F', 80}, {'H', help_line_width},
                                             {'I', 164}, {'T', 80}, {'U', 80}};
  std::string longest_file_name;
  for (const auto& e : data_file_table)
    if (e.file_name.size() > longest_file_name.size()) longest_file_name = e.file_name;
  const std::string letter = "Z";
  const std::map<std::pair<char, uint16_t>, std::string> longest_insert = {
      {{'E', 9404}, longest_file_name},  // a data file the backup cannot open
      {{'I', 9403}, letter},             // medium drive not ready
      {{'I', 9407}, letter},             // sequence file missing
      {{'I', 9414}, letter},             // too little space on the medium
      {{'I', 9910}, letter},             // no set on the medium
      // Backup done: the last set number (at most 9999), drive and folder.
      {{'I', 9410}, "9999 auf Laufwerk " + letter + " im Ordner " + std::string(backup_dir.substr(1))},
      // Restore done: a set number of five digits and the drive.
      {{'I', 9415}, "99999 von Laufwerk " + letter},
      {{'I', 9601}, "10"},  // free space needed at start, in MB
  };
  const std::map<std::pair<char, uint16_t>, std::size_t> appended = {
      {{'E', 9603}, std::string(" 9102:112").size()},  // fatal stop: step and code
      {{'E', 9602}, std::string(" 9101").size()},      // error report: its number
  };
  for (const auto& r : s.records) {
    if (r.kind == 'K') continue;  // never fetched
    const std::pair<char, uint16_t> key{r.kind, r.number};
    std::string text = r.text;
    const std::size_t at = text.find("$$$");
    const auto insert = longest_insert.find(key);
    if (at != std::string::npos) {
      ASSERT_NE(insert, longest_insert.end()) << r.kind << r.number << " takes an insert nobody hands it";
      text.replace(at, 3, insert->second);
    } else {
      EXPECT_EQ(insert, longest_insert.end()) << r.kind << r.number << " lost its placeholder";
    }
    std::size_t length = text.size();
    if (r.kind == 'F') length += 1;  // the question mark
    if (const auto tail = appended.find(key); tail != appended.end()) length += tail->second;
    EXPECT_LE(length, field.at(r.kind)) << r.kind << r.number << ": " << to_utf8(text);
  }
}

}  // namespace
