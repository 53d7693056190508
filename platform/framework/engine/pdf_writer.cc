/*
 * Lays text out in lines and pages by counting characters and builds a whole PDF file in one
 * string. MakeTextPdf wraps the text, works out the number of pages, then appends the objects in
 * turn, each page followed by its content from PageContent, and ends with the table of their byte
 * offsets. Objects are numbered in the order they are appended and refer to each other by number,
 * so a change of that order must be matched in the references.
 */
#include "platform/framework/engine/pdf_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/text/utf.h"

namespace cef_engine {
namespace {

constexpr double kMargin = 36;
constexpr double kFontSize = 10;
constexpr double kLeading = 12;
constexpr double kSmallFontSize = 8;
// Lines are broken by their count of characters, taking Helvetica's average
// advance as half the font size.
constexpr double kAverageAdvance = 0.5;

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.2f", value);
  return buffer;
}

// A PDF string literal in the font's WinAnsi encoding.
std::string Literal(const std::u32string& text) {
  std::string out = "(";
  for (const char32_t c : text) {
    // Unescaped, these would end the literal early or unbalance it.
    if (c == '\\' || c == '(' || c == ')') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0xA0 && c <= 0xFF) {
      // An octal escape of the Latin-1 code, which WinAnsi shares in this range: U+00E9 becomes
      // \351.
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\%03o", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c < 0x20 ? ' ' : '?';
    }
  }
  return out + ")";
}

size_t Columns(double width, double font_size) {
  // At A4 width and size 10, 523.28 / 5 gives 104 columns. At least one, or WrapLines would cut
  // nothing off a word and loop forever.
  return std::max<size_t>(1, static_cast<size_t>((width - 2 * kMargin) / (font_size * kAverageAdvance)));
}

// Breaks at blanks; a word longer than a line is cut.
std::vector<std::u32string> WrapLines(const std::u32string& text, size_t columns) {
  std::vector<std::u32string> lines;
  std::u32string line;
  size_t position = 0;
  while (position < text.size()) {
    const size_t blank = std::min(text.find(U' ', position), text.size());
    std::u32string word = text.substr(position, blank - position);
    position = blank + 1;
    while (!word.empty()) {
      const size_t room = line.empty() ? columns : (line.size() + 1 < columns ? columns - line.size() - 1 : 0);
      if (word.size() <= room) {
        line += line.empty() ? word : U" " + word;
        word.clear();
      } else if (line.empty()) {
        lines.push_back(word.substr(0, columns));
        word.erase(0, columns);
      } else {
        lines.push_back(line);
        line.clear();
      }
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

std::string TextAt(double x, double y, double font_size, const std::u32string& text) {
  return "BT /F1 " + Number(font_size) + " Tf " + Number(x) + " " + Number(y) + " Td " + Literal(text) + " Tj ET\n";
}

std::string PageContent(const std::vector<std::u32string>& lines, size_t first, size_t count, size_t page,
                        size_t pages, const PdfLayout& layout) {
  // The first baseline lies one font size below the top margin, on A4 at 841.89 - 36 - 10 =
  // 795.89; each T* then moves down by the leading.
  std::string content = "BT /F1 " + Number(kFontSize) + " Tf " + Number(kLeading) + " TL " + Number(kMargin) + " " +
                        Number(layout.page_height - kMargin - kFontSize) + " Td\n";
  for (size_t i = first; i < first + count; ++i)
    content += Literal(lines[i]) + " Tj T*\n";
  content += "ET\n";
  if (layout.header_footer) {
    const size_t columns = Columns(layout.page_width, kSmallFontSize);
    const double low = kMargin / 2;
    const double high = layout.page_height - kMargin / 2 - kSmallFontSize;
    const std::u32string number = platform::text::DecodeUtf8(std::to_string(page) + "/" + std::to_string(pages));
    content += TextAt(kMargin, high, kSmallFontSize, platform::text::DecodeUtf8(layout.title).substr(0, columns));
    // Eight columns stay free for the page number at the right.
    content += TextAt(kMargin, low, kSmallFontSize,
                      platform::text::DecodeUtf8(layout.url).substr(0, columns > 8 ? columns - 8 : 0));
    content += TextAt(layout.page_width - kMargin - number.size() * kSmallFontSize * kAverageAdvance, low,
                      kSmallFontSize, number);
  }
  return content;
}

}  // namespace

std::string MakeTextPdf(const std::string& text, const PdfLayout& layout) {
  const std::vector<std::u32string> lines =
      WrapLines(platform::text::DecodeUtf8(text), Columns(layout.page_width, kFontSize));
  // A4 holds 769.89 / 12 = 64 rows, so 130 lines take (130 + 63) / 64 = 3 pages. Empty text still
  // gets one page.
  const size_t rows = std::max<size_t>(1, static_cast<size_t>((layout.page_height - 2 * kMargin) / kLeading));
  const size_t pages = std::max<size_t>(1, (lines.size() + rows - 1) / rows);

  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  auto add_object = [&](const std::string& body) {
    // Taken before the body is appended, as the table must give the byte where the object begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  // Objects 1 to 3 are the catalog, the page tree and the font; page i
  // (from 0) is object 4 + 2i and its content 5 + 2i.
  std::string kids;
  for (size_t i = 0; i < pages; ++i)
    kids += (i ? " " : "") + std::to_string(4 + 2 * i) + " 0 R";
  add_object("<< /Type /Catalog /Pages 2 0 R >>");
  add_object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  add_object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (size_t i = 0; i < pages; ++i) {
    add_object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(layout.page_width) + " " +
               Number(layout.page_height) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
               std::to_string(5 + 2 * i) + " 0 R >>");
    const size_t first = i * rows;
    // The last page takes what is left: with 130 lines and 64 rows, page 3 starts at 128 and gets
    // 2.
    const std::string content =
        PageContent(lines, first, std::min(rows, lines.size() - std::min(first, lines.size())), i + 1, pages, layout);
    // Length counts the content alone, not the line break before endstream.
    add_object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    char entry[24];
    // Readers find an entry by its position, so each must be exactly 20 bytes, the blank before
    // the line break included.
    std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace cef_engine
