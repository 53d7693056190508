#pragma once

#include <mutex>
#include <string>

#include "include/cef_browser.h"

namespace cef_engine {

class BrowserImpl;

// A frame as the browser process knows it: its identity, its committed URL
// and document. The URL is the browser's own record, never the renderer's.
class FrameImpl : public CefFrame {
 public:
  FrameImpl(BrowserImpl* browser, int64_t identifier, int64_t parent_identifier, const std::string& name);

  // CefFrame. Any thread.
  bool IsValid() override;
  void Undo() override { EditCommand("undo"); }
  void Redo() override { EditCommand("redo"); }
  void Cut() override { EditCommand("cut"); }
  void Copy() override { EditCommand("copy"); }
  void Paste() override { EditCommand("paste"); }
  void Delete() override { EditCommand("delete"); }
  void SelectAll() override { EditCommand("selectAll"); }
  void ViewSource() override;
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadURL(const CefString& url) override;
  void LoadRequest(CefRefPtr<CefRequest> request) override;
  void LoadString(const CefString& string_val, const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return parent_identifier_ == 0; }
  bool IsFocused() override;
  CefString GetName() override { return name_; }
  int64_t GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;

  int64_t parent_identifier() const { return parent_identifier_; }
  // The committed document's source. Any thread.
  std::string Source();
  // UI thread: a document was committed to this frame.
  void SetDocument(const std::string& url, const std::string& source);
  // UI thread: the frame is gone; every later call does nothing.
  void Detach();

 private:
  void EditCommand(const std::string& command);
  CefRefPtr<BrowserImpl> Browser();

  const int64_t identifier_;
  const int64_t parent_identifier_;
  const std::string name_;
  std::mutex mutex_;
  BrowserImpl* browser_;  // Guarded; null once detached.
  std::string url_;
  std::string source_;

  IMPLEMENT_REFCOUNTING(FrameImpl);
};

// The visible text of an HTML document: tags, scripts and styles removed,
// entities for &, <, >, " and ' decoded, runs of blanks folded.
std::string DocumentText(const std::string& html);
// The text of an HTML document's <title> element; empty when it has none.
std::string DocumentTitle(const std::string& html);

}  // namespace cef_engine
