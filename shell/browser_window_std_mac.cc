/*
 * Hosts a browser in a native child view. The constructor makes the client handler, which reports
 * back to this object; CreateBrowser or GetPopupConfig then passes that handler to the framework,
 * and the view can be reached once OnBrowserCreated has stored the browser.
 */
#include "shell/browser_window_std_mac.h"

#include "shell/client_handler_std.h"

namespace client {

BrowserWindowStdMac::BrowserWindowStdMac(BrowserWindow::Delegate* delegate, const std::string& startup_url)
    : BrowserWindow(delegate) {
  client_handler_ = new ClientHandlerStd(this, startup_url);
}

void BrowserWindowStdMac::CreateBrowser(platform::desktop::View* parent_handle, const CefRect& rect,
                                        const CefBrowserSettings& settings,
                                        CefRefPtr<CefRequestContext> request_context) {
  CefWindowInfo window_info;
  window_info.SetAsChild(parent_handle, rect.x, rect.y, rect.width, rect.height);
  if (!CefBrowserHost::CreateBrowser(window_info, client_handler_, client_handler_->start_url(), settings,
                                     request_context)) {
    // No browser will follow a refused request, so the end is reported here. The delegate deletes
    // this object during the call, so no member may be used afterwards.
    OnBrowserClosed(nullptr);
  }
}

void BrowserWindowStdMac::GetPopupConfig(platform::desktop::View* temp_handle, CefWindowInfo& window_info,
                                         CefRefPtr<CefClient>& client, CefBrowserSettings&) {
  // The size stays zero until ShowPopup sets the real one.
  window_info.SetAsChild(temp_handle, 0, 0, 0, 0);
  client = client_handler_;
}

void BrowserWindowStdMac::ShowPopup(platform::desktop::View* parent_handle, int, int, size_t width, size_t height) {
  platform::desktop::View* view = GetWindowHandle();
  if (!view || !parent_handle)
    return;
  // Leaving the old parent drops that parent's reference; this one keeps the view alive until the
  // new parent holds it.
  CefRefPtr<platform::desktop::View> held(view);
  view->removeFromSuperview();
  parent_handle->addSubview(held);
  view->setFrameSize(platform::desktop::Size{double(width), double(height)});
}

platform::desktop::View* BrowserWindowStdMac::GetWindowHandle() const {
  return browser_ ? static_cast<platform::desktop::View*>(browser_->GetHost()->GetWindowHandle()) : nullptr;
}

}  // namespace client
