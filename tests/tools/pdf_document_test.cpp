// The documents' PDF writer: structure a reader relies on (xref offsets, stream lengths, pages).
#include <gtest/gtest.h>

#include <regex>

#include "tools/pdf_document.h"

namespace {

// Every xref entry must point at "N 0 obj" for its own N.
void expect_consistent(const std::string& pdf) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  std::size_t sx = pdf.rfind("startxref\n");
  ASSERT_NE(sx, std::string::npos);
  std::size_t xref = std::stoul(pdf.substr(sx + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  // Past "xref", its newline and "0 " stands the number of entries, the free entry 0 included, so
  // objects run from 1 to count - 1.
  std::size_t count = std::stoul(pdf.substr(xref + 7));
  std::size_t pos = pdf.find('\n', xref + 5) + 1 + 20;  // past the free entry
  for (std::size_t n = 1; n < count; ++n, pos += 20) {
    std::size_t off = std::stoul(pdf.substr(pos, 10));
    // The 6 is the length of " 0 obj": for object 12, eight characters are compared.
    EXPECT_EQ(pdf.compare(off, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
  }
  std::regex stream_re("/Length (\\d+) >>\nstream\n");
  for (std::sregex_iterator it(pdf.begin(), pdf.end(), stream_re), end; it != end; ++it) {
    // The declared length, counted from the byte after "stream" and its newline, must end exactly
    // where "endstream" begins.
    std::size_t len = std::stoul((*it)[1]);
    std::size_t start = it->position() + it->length();
    EXPECT_EQ(pdf.compare(start + len, 9, "endstream"), 0);
  }
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

TEST(PdfDocument, SinglePageWithEscapesAndUmlauts) {
  std::string pdf = make_pdf("Ratgeber f\xfcr (Vereine)", {"Zeile \\ eins", "K\xe4se"});
  expect_consistent(pdf);
  EXPECT_NE(pdf.find("(Ratgeber f\xfcr \\(Vereine\\)) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("(Zeile \\\\ eins) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("/Count 1 "), std::string::npos);
}

TEST(PdfDocument, LongTextsBreakIntoPages) {
  std::vector<std::string> lines(100, "x");
  std::string pdf = make_pdf("T", lines);
  expect_consistent(pdf);
  EXPECT_NE(pdf.find("/Count 3 "), std::string::npos);
  // A text without lines must still give a complete file.
  expect_consistent(make_pdf("Leer", {}));
}

}  // namespace
