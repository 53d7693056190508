// The parts of frames and browsers that tests of browser-side code never
// use: editing, source and text, loads, navigation and the host. Test frames
// and browsers derive from these and supply the rest.
#pragma once

#include "include/cef_browser.h"
#include "include/cef_frame.h"

namespace test_support {

class StubFrame : public CefFrame {
 public:
  bool IsValid() override { return true; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor>) override {}
  void GetText(CefRefPtr<CefStringVisitor>) override {}
  void LoadURL(const CefString&) override {}
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadString(const CefString&, const CefString&) override {}
  CefString GetName() override { return CefString(); }
};

// A browser known by its identifier only.
class StubBrowser : public CefBrowser {
 public:
  explicit StubBrowser(int identifier) : identifier_(identifier) {}

  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == identifier_; }
  bool IsPopup() override { return false; }

 private:
  const int identifier_;
};

}  // namespace test_support
