#pragma once

#include <mutex>
#include <string>

#include "include/cef_browser.h"

namespace cef_engine {

class BrowserImpl;

// A frame as the browser process knows it: its identity and the address of
// its document. The main frame's address is the one WebKit committed in the
// browser process; a sub-frame's is what the renderer read from WebKit's
// frame (never from the page) when the frame got its document.
class FrameImpl : public CefFrame {
 public:
  FrameImpl(BrowserImpl* browser, int64_t identifier, int64_t parent_identifier, const std::string& name);

  // CefFrame. Any thread; the work is done on the UI thread.
  bool IsValid() override;
  void Undo() override { EditingCommand("Undo"); }
  void Redo() override { EditingCommand("Redo"); }
  void Cut() override { EditingCommand("Cut"); }
  void Copy() override { EditingCommand("Copy"); }
  void Paste() override { EditingCommand("Paste"); }
  void Delete() override { EditingCommand("Delete"); }
  void SelectAll() override { EditingCommand("SelectAll"); }
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override;
  void GetText(CefRefPtr<CefStringVisitor> visitor) override;
  void LoadURL(const CefString& url) override;
  // The main frame only: its URL and headers, and for plain http its method
  // and post data too, which the loopback proxy puts back.
  void LoadRequest(CefRefPtr<CefRequest> request) override;
  // The main frame only: the string shown as the document of `url`.
  void LoadString(const CefString& string_val, const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return parent_identifier_ == 0; }
  bool IsFocused() override;
  CefString GetName() override;
  int64_t GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;

  int64_t parent_identifier() const { return parent_identifier_; }
  // UI thread: the frame's document changed.
  void SetDocument(const std::string& url, const std::string& name);
  // UI thread: the frame is gone; every later call does nothing.
  void Detach();

 private:
  void EditingCommand(const char* command);
  void ReadDocument(uint32_t kind, CefRefPtr<CefStringVisitor> visitor);
  CefRefPtr<BrowserImpl> Browser();

  const int64_t identifier_;
  const int64_t parent_identifier_;
  std::mutex mutex_;
  BrowserImpl* browser_;  // Guarded; null once detached.
  std::string url_;
  std::string name_;

  IMPLEMENT_REFCOUNTING(FrameImpl);
};

}  // namespace cef_engine
