// The browser client of every browser, with what the window road needs of
// it: life span, address, title, loading state, and the first finished load
// showing the browser's view and stopping the start-up animation. Popups
// the page asks for are refused.
#pragma once

#include <string>
#include <vector>

#include "include/cef_client.h"

namespace client {

class ClientHandler : public CefClient, public CefDisplayHandler, public CefLifeSpanHandler, public CefLoadHandler {
 public:
  // What the handler reports about its browser, on the main thread.
  class Delegate {
   public:
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnBrowserClosing(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnBrowserClosed(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnSetAddress(const std::string& url) = 0;
    virtual void OnSetTitle(const std::string& title) = 0;
    virtual void OnSetFullscreen(bool fullscreen) = 0;
    virtual void OnAutoResize(const CefSize& new_size) = 0;
    virtual void OnSetLoadingState(bool is_loading, bool can_go_back, bool can_go_forward) = 0;
    virtual void OnSetDraggableRegions(const std::vector<CefDraggableRegion>& regions) = 0;

   protected:
    virtual ~Delegate() = default;
  };

  // Windowless browsers are not served here yet, so `osr_mode` changes nothing.
  ClientHandler(Delegate* delegate, bool osr_mode, const std::string& start_url);

  // From now on nothing reaches the delegate.
  void DetachDelegate() { delegate_ = nullptr; }
  const std::string& start_url() const { return start_url_; }

  // CefClient
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }

  // CefDisplayHandler
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) override;
  bool OnAutoResize(CefRefPtr<CefBrowser> browser, const CefSize& new_size) override;

  // CefLifeSpanHandler
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                     bool user_gesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                            bool can_go_forward) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code) override;

 private:
  const std::string start_url_;
  Delegate* delegate_;
};

}  // namespace client
