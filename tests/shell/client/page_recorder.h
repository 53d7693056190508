// What a client handler tells its window about its browser's pages, and the
// local application's pages served from one fixed text.
#pragma once

#include <string>
#include <vector>

#include "include/cef_scheme.h"
#include "shell/client_handler.h"
#include "tests/support/string_resource_handler.h"

namespace client_test {

// Keeps what the handler reports in public fields, in order of arrival, so that a test can poll
// them from a wait condition. Events without a field do nothing.
class PageRecorder : public client::ClientHandler::Delegate {
 public:
  std::vector<std::string> addresses;
  std::vector<std::string> titles;
  int loads_started = 0;
  bool loading = false;
  bool closed = false;

  void OnBrowserCreated(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosing(CefRefPtr<CefBrowser>) override {}
  void OnBrowserClosed(CefRefPtr<CefBrowser>) override { closed = true; }
  void OnSetAddress(const std::string& url) override { addresses.push_back(url); }
  void OnSetTitle(const std::string& title) override { titles.push_back(title); }
  void OnSetFullscreen(bool) override {}
  void OnAutoResize(const CefSize&) override {}
  void OnSetLoadingState(bool is_loading, bool, bool) override {
    // Counts a load when the state goes from idle to loading, so it has to run before `loading`
    // takes the new value. Reports of true, true, false, true make 2 loads, since the second finds
    // `loading` already set.
    loads_started += is_loading && !loading;
    loading = is_loading;
  }
  void OnSetDraggableRegions(const std::vector<CefDraggableRegion>&) override {}
};

class PageFactory : public CefSchemeHandlerFactory {
 public:
  explicit PageFactory(std::string page) : page_(std::move(page)) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    // The request is not looked at: each one gets a new handler with the same text.
    return new test_support::StringResourceHandler(page_);
  }

 private:
  const std::string page_;
  IMPLEMENT_REFCOUNTING(PageFactory);
};

}  // namespace client_test
