// A browser client that passes every resource request through a resource
// manager and asks a function for response filters, the way the shell's
// client handler does, and records how main-frame loads end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "include/cef_client.h"
#include "include/wrapper/cef_resource_manager.h"

namespace test_support {

class ManagedClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler, public CefRequestHandler {
 public:
  using FilterFactory = std::function<CefRefPtr<CefResponseFilter>(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                   CefRefPtr<CefRequest>, CefRefPtr<CefResponse>)>;

  explicit ManagedClient(CefRefPtr<CefResourceManager> manager, FilterFactory filters = nullptr);

  // UI thread. Creates a browser and waits until the framework reports it.
  CefRefPtr<CefBrowser> Open(const std::string& url);
  // UI thread. Runs the loop until `count` main-frame loads have ended.
  bool WaitForLoads(size_t count);
  // The HTTP status of each main-frame load that ended, or its error code.
  const std::vector<int>& outcomes() const { return outcomes_; }
  CefRefPtr<CefBrowser> browser() const { return browser_; }

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override { browser_ = browser; }
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode code, const CefString& text,
                   const CefString& url) override;
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request,
                                          CefRefPtr<CefRequestCallback> callback) override;
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;
  CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                         CefRefPtr<CefRequest> request,
                                                         CefRefPtr<CefResponse> response) override;

 private:
  const CefRefPtr<CefResourceManager> manager_;
  const FilterFactory filters_;
  // UI thread.
  CefRefPtr<CefBrowser> browser_;
  std::vector<int> outcomes_;

  IMPLEMENT_REFCOUNTING(ManagedClient);
};

// UI thread. The source of the browser's main frame, through GetSource.
std::string MainFrameSource(CefRefPtr<CefBrowser> browser);
// UI thread. The text of the browser's main frame, through GetText.
std::string MainFrameText(CefRefPtr<CefBrowser> browser);

}  // namespace test_support
