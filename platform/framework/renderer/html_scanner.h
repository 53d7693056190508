// The little a renderer reads from a document: its title, its scripts and
// frames in document order, and its elements with an id. No tree is built.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cef_internal {

struct HtmlElement {
  std::string tag;                                // Lower case.
  std::map<std::string, std::string> attributes;  // Names lower case.
};

struct HtmlItem {
  enum Kind { kTitle, kScript, kFrame };
  Kind kind;
  std::string text;  // Title text, or an inline script's code.
  std::string src;   // External script or frame address, as written.
  std::string name;  // Frame name.
  int line = 1;      // Where an inline script's code starts.
};

struct HtmlDocument {
  std::vector<HtmlItem> items;
  // The first element with each id.
  std::map<std::string, HtmlElement> elements_by_id;
  // The document's text outside tags, scripts and styles.
  std::string text;
};

HtmlDocument ScanHtml(const std::string& html);

}  // namespace cef_internal
