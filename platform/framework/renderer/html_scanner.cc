/*
 * Walks an HTML string once from front to back and collects its text, title, scripts, frames and
 * elements with an id. Scanner's main loop alternates between copying text up to the next "<" and
 * handing the markup there to ReadMarkup, which passes start tags on to ReadStartTag. The methods
 * share one cursor, pos_, and the readers leave it just past what they consumed. Input that is cut
 * off inside a tag, comment or script is no error: the cursor runs to the end and what was
 * collected so far is kept.
 */
#include "platform/framework/renderer/html_scanner.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace cef_internal {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Zero, surrogates and values above 0x10FFFF become U+FFFD, so that what is appended is valid
// UTF-8. The lead byte holds the top bits and each following byte six more: U+20AC gives 0xE2 0x82
// 0xAC.
void AppendUtf8(std::string& out, unsigned long code_point) {
  if (code_point == 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
    code_point = 0xFFFD;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Character references; the common named ones and numeric ones.
std::string DecodeEntities(const std::string& text) {
  static const std::pair<const char*, const char*> kNamed[] = {{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                                                               {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string::npos;
    // An ampersand with no semicolon within ten characters stays plain text. The cap leaves at
    // most nine characters for the name, which also keeps numeric references from overflowing
    // strtoul.
    if (semicolon == std::string::npos || semicolon - i > 10) {
      out += text[i];
      continue;
    }
    const std::string name = text.substr(i + 1, semicolon - i - 1);
    bool decoded = false;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      // The digits are checked first because strtoul alone would accept a sign or leading blanks
      // and stop silently at other characters.
      if (!digits.empty() &&
          digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos) {
        AppendUtf8(out, std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10));
        decoded = true;
      }
    }
    for (const auto& [entity, replacement] : kNamed) {
      if (name == entity) {
        out += replacement;
        decoded = true;
      }
    }
    // On success i lands on the semicolon and the loop steps past it. Otherwise just the ampersand
    // is copied and scanning resumes right after it, so in "&a&lt;" the second reference is still
    // decoded.
    if (decoded)
      i = semicolon;
    else
      out += text[i];
  }
  return out;
}

// Trims and collapses runs of white space, as document.title does.
std::string CollapseWhitespace(const std::string& text) {
  std::string out;
  bool pending_space = false;
  for (unsigned char c : text) {
    if (std::isspace(c)) {
      // A space is owed only once something has been written, and is added just before the next
      // visible character. Blanks at both ends thus vanish: "  a  b " gives "a b".
      pending_space = !out.empty();
      continue;
    }
    if (pending_space)
      out += ' ';
    pending_space = false;
    out += static_cast<char>(c);
  }
  return out;
}

// A missing or empty type counts as JavaScript. The whole value has to match, so "module" or a
// type with parameters is not taken as a script.
bool IsScriptType(const std::map<std::string, std::string>& attributes) {
  const auto type = attributes.find("type");
  if (type == attributes.end())
    return true;
  const std::string value = Lower(type->second);
  return value.empty() || value == "text/javascript" || value == "application/javascript" ||
         value == "application/x-javascript" || value == "text/ecmascript";
}

class Scanner {
 public:
  explicit Scanner(const std::string& html) : html_(html) {}

  // Works once per Scanner, since the result is moved out at the end.
  HtmlDocument Run() {
    while (pos_ < html_.size()) {
      const size_t open = html_.find('<', pos_);
      AddText(html_.substr(pos_, open == std::string::npos ? std::string::npos : open - pos_));
      if (open == std::string::npos)
        break;
      pos_ = open;
      ReadMarkup();
    }
    return std::move(document_);
  }

 private:
  void AddText(const std::string& text) {
    if (!text.empty())
      document_.text += DecodeEntities(text);
  }

  int LineAt(size_t offset) const {
    return 1 + static_cast<int>(std::count(html_.begin(), html_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  }

  // Without a terminator the rest of the document is skipped.
  void SkipPast(const char* terminator) {
    const size_t end = html_.find(terminator, pos_);
    pos_ = end == std::string::npos ? html_.size() : end + std::char_traits<char>::length(terminator);
  }

  void ReadMarkup() {
    if (html_.compare(pos_, 4, "<!--") == 0) {
      pos_ += 4;
      SkipPast("-->");
      return;
    }
    // At the end of input next is null and takes the plain text branch, so a final "<" is kept as
    // text.
    const char next = pos_ + 1 < html_.size() ? html_[pos_ + 1] : '\0';
    // These leave nothing behind, not even a space: "<p>a</p><p>b</p>" gives the text "ab".
    if (next == '!' || next == '?' || next == '/') {
      SkipPast(">");
      return;
    }
    if (!std::isalpha(static_cast<unsigned char>(next))) {
      // No tag starts here, as in "a < b". pos_ must still advance, or Run would find the same "<"
      // forever.
      AddText("<");
      ++pos_;
      return;
    }
    ReadStartTag();
  }

  void ReadStartTag() {
    ++pos_;
    HtmlElement element;
    element.tag = Lower(ReadName());
    ReadAttributes(element.attributes);
    const std::string& tag = element.tag;
    const auto id = element.attributes.find("id");
    if (id != element.attributes.end() && !id->second.empty())
      document_.elements_by_id.emplace(id->second, element);
    // ReadAttributes has left pos_ at the element's content. That content is read raw, because a
    // "<" inside a script would otherwise be taken for markup. For style and textarea it is read
    // only to be dropped.
    if (tag == "script")
      AddScript(element, ReadRawText(tag));
    else if (tag == "title")
      AddTitle(ReadRawText(tag));
    else if (tag == "style" || tag == "textarea")
      ReadRawText(tag);
    else if (tag == "iframe")
      AddFrame(element);
  }

  std::string ReadName() {
    const size_t start = pos_;
    while (pos_ < html_.size() && !std::isspace(static_cast<unsigned char>(html_[pos_])) && html_[pos_] != '>' &&
           html_[pos_] != '/' && html_[pos_] != '=')
      ++pos_;
    return html_.substr(start, pos_ - start);
  }

  void SkipSpace() {
    while (pos_ < html_.size() && std::isspace(static_cast<unsigned char>(html_[pos_])))
      ++pos_;
  }

  // Ends past the tag's ">" or at the end of input. Whatever reaches ReadName starts with a
  // character it accepts, so each turn of the loop advances pos_.
  void ReadAttributes(std::map<std::string, std::string>& attributes) {
    for (;;) {
      SkipSpace();
      if (pos_ >= html_.size())
        return;
      if (html_[pos_] == '>') {
        ++pos_;
        return;
      }
      if (html_[pos_] == '/' || html_[pos_] == '=') {
        ++pos_;
        continue;
      }
      const std::string name = Lower(ReadName());
      SkipSpace();
      std::string value;
      if (pos_ < html_.size() && html_[pos_] == '=') {
        ++pos_;
        SkipSpace();
        value = DecodeEntities(ReadValue());
      }
      // An attribute without a value gets an empty string; of a repeated attribute the first one
      // wins.
      attributes.emplace(name, value);
    }
  }

  std::string ReadValue() {
    if (pos_ >= html_.size())
      return std::string();
    const char quote = html_[pos_];
    if (quote == '"' || quote == '\'') {
      const size_t end = html_.find(quote, pos_ + 1);
      const size_t stop = end == std::string::npos ? html_.size() : end;
      std::string value = html_.substr(pos_ + 1, stop - pos_ - 1);
      pos_ = std::min(html_.size(), stop + 1);
      return value;
    }
    const size_t start = pos_;
    // Unlike in a name, "/" and "=" belong to an unquoted value, so src=a/b?c=d is read whole.
    while (pos_ < html_.size() && !std::isspace(static_cast<unsigned char>(html_[pos_])) && html_[pos_] != '>')
      ++pos_;
    return html_.substr(start, pos_ - start);
  }

  // Content up to the element's end tag, which is consumed.
  std::string ReadRawText(const std::string& tag) {
    // The tag is already in lower case, so the search lowers only the document's side.
    const std::string end_tag = "</" + tag;
    const auto end =
        std::search(html_.begin() + static_cast<std::ptrdiff_t>(pos_), html_.end(), end_tag.begin(), end_tag.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    const size_t stop = static_cast<size_t>(end - html_.begin());
    std::string text = html_.substr(pos_, stop - pos_);
    // Taken before pos_ moves on. It is the line on which the start tag ends, even when the code
    // itself begins with a newline.
    raw_text_line_ = LineAt(pos_);
    pos_ = stop;
    if (pos_ < html_.size())
      SkipPast(">");
    return text;
  }

  void AddScript(const HtmlElement& element, const std::string& code) {
    if (!IsScriptType(element.attributes))
      return;
    HtmlItem item{HtmlItem::kScript, code, std::string(), std::string(), raw_text_line_};
    const auto src = element.attributes.find("src");
    if (src != element.attributes.end()) {
      // A src attribute makes the inline content irrelevant, as in HTML.
      item.text.clear();
      item.src = src->second;
    }
    document_.items.push_back(item);
  }

  void AddTitle(const std::string& text) {
    // Later title elements are consumed but do not replace the first.
    if (has_title_)
      return;
    has_title_ = true;
    document_.items.push_back({HtmlItem::kTitle, CollapseWhitespace(DecodeEntities(text)), "", "", 1});
  }

  void AddFrame(const HtmlElement& element) {
    const auto src = element.attributes.find("src");
    if (src == element.attributes.end() || src->second.empty())
      return;
    const auto name = element.attributes.find("name");
    document_.items.push_back(
        {HtmlItem::kFrame, "", src->second, name == element.attributes.end() ? "" : name->second, 1});
  }

  // Refers to the caller's string, which has to outlive the scanner.
  const std::string& html_;
  size_t pos_ = 0;
  int raw_text_line_ = 1;
  bool has_title_ = false;
  HtmlDocument document_;
};

}  // namespace

HtmlDocument ScanHtml(const std::string& html) { return Scanner(html).Run(); }

}  // namespace cef_internal
