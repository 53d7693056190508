// The engine's PDF output: the text of a page set in Helvetica on as many
// pages as it needs, with an optional header (title) and footer (URL and page
// number).
#pragma once

#include <string>

namespace cef_engine {

struct PdfLayout {
  // In points; A4 unless the caller says otherwise.
  double page_width = 595.28;
  double page_height = 841.89;
  bool header_footer = false;
  std::string title;
  std::string url;
};

// A complete PDF file. `text` is UTF-8; characters outside Latin-1 are
// printed as "?".
std::string MakeTextPdf(const std::string& text, const PdfLayout& layout);

}  // namespace cef_engine
