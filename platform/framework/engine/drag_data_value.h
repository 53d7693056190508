// Drag data that holds its values: what a page's drag carries out, and
// what the client fills for a drag coming in.
#pragma once

#include <string>
#include <vector>

#include "include/cef_drag_handler.h"

namespace cef_engine {

class DragDataValue : public CefDragData {
 public:
  DragDataValue() = default;

  CefRefPtr<CefDragData> Clone() override;
  // The address alone decides; a title without one makes no link.
  bool IsLink() override { return !link_url_.empty(); }
  // A link wins over its text: with both an address and text set, IsLink is true and this is
  // false. Without the address, either plain text or HTML is enough.
  bool IsFragment() override { return link_url_.empty() && !(fragment_text_.empty() && fragment_html_.empty()); }
  // Tested apart from the other two kinds, so a drag can be a link and a file at once. A file name
  // without contents or added paths does not count.
  bool IsFile() override { return !file_names_.empty() || !file_contents_.empty(); }
  CefString GetLinkURL() override { return link_url_; }
  CefString GetLinkTitle() override { return link_title_; }
  CefString GetFragmentText() override { return fragment_text_; }
  CefString GetFragmentHtml() override { return fragment_html_; }
  CefString GetFileName() override { return file_name_; }
  size_t GetFileContents(CefRefPtr<CefStreamWriter> writer) override;
  bool GetFileNames(std::vector<CefString>& names) override;
  void SetLinkURL(const CefString& url) override { link_url_ = url.ToString(); }
  void SetLinkTitle(const CefString& title) override { link_title_ = title.ToString(); }
  void SetFragmentText(const CefString& text) override { fragment_text_ = text.ToString(); }
  void SetFragmentHtml(const CefString& html) override { fragment_html_ = html.ToString(); }
  void ResetFileContents() override;
  void AddFile(const CefString& path, const CefString& display_name) override;

  // The one file whose bytes the drag carries.
  void SetFileContents(const std::string& name, std::string bytes);

 private:
  std::string link_url_;
  std::string link_title_;
  std::string fragment_text_;
  std::string fragment_html_;
  // Names the file whose bytes are in file_contents_; paths given to AddFile do not show here.
  std::string file_name_;
  std::string file_contents_;
  // Paths in the order they were added, duplicates kept.
  std::vector<std::string> file_names_;

  IMPLEMENT_REFCOUNTING(DragDataValue);
};

}  // namespace cef_engine
