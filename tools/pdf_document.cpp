// PDF writer: catalogue, page tree, pages with one content stream each, one font, an info
// dictionary and a cross-reference table with the exact byte offset of every object.
#include "tools/pdf_document.h"

#include <cstdio>

namespace {

// Lays out a title and lines of text as a complete PDF, returned as one string of bytes. make_pdf
// splits the lines into pages, builds the body of every object, and only then joins them, noting
// where each begins for the cross-reference table. Object numbers are fixed by position: the
// object at index i has number i + 1, and the references written into the bodies rely on it.
constexpr int lines_per_page = 48;

// A PDF literal string: backslash, parentheses and control bytes escaped.
std::string literal(const std::string& s) {
  std::string out = "(";
  for (unsigned char c : s) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32) {
      // A newline, byte 10, becomes \012. Three digits are always written, so that a digit
      // following in the text is not taken into the escape.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

std::string page_stream(const std::string& title, const std::vector<std::string>& lines,
                        std::size_t first, std::size_t count) {
  std::string s = "BT\n/F1 16 Tf\n56 780 Td\n" + literal(title) + " Tj\n/F1 11 Tf\n0 -32 Td\n14 TL\n";
  for (std::size_t i = first; i < first + count; ++i) s += literal(lines[i]) + " Tj T*\n";
  return s + "ET\n";
}

}  // namespace

std::string make_pdf(const std::string& title, const std::vector<std::string>& lines) {
  // Rounded up: 48 lines give one page, 49 give two. No lines still give one page, with the title
  // alone.
  std::size_t pages = lines.empty() ? 1 : (lines.size() + lines_per_page - 1) / lines_per_page;
  // Objects: 1 catalogue, 2 page tree, 3 font, 4 info, then per page: page, content.
  std::vector<std::string> objects(4 + 2 * pages);
  std::string kids;
  for (std::size_t p = 0; p < pages; ++p) kids += std::to_string(5 + 2 * p) + " 0 R ";
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  objects[3] = "<< /Title " + literal(title) + " /Producer (telmor-medium) >>";
  for (std::size_t p = 0; p < pages; ++p) {
    std::size_t first = p * lines_per_page;
    // With 50 lines, the second page starts at 48 and takes 2.
    std::size_t count = std::min<std::size_t>(lines_per_page, lines.size() - std::min(first, lines.size()));
    std::string stream = page_stream(title, lines, first, count);
    objects[4 + 2 * p] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                         std::to_string(6 + 2 * p) + " 0 R >>";
    // The length includes the newline that ends the stream, as page_stream returns it.
    objects[5 + 2 * p] = "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream";
  }

  std::string out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char buf[24];
    // Each entry must be exactly 20 bytes, which is why a space stands before the newline.
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    out += buf;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}
