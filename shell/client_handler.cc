#include "shell/client_handler.h"

#include "platform/desktop/view.h"
#include "platform/desktop/window.h"
#include "shell/no_title_window.h"

namespace client {
namespace {

platform::desktop::View* BrowserView(CefRefPtr<CefBrowser> browser) {
  return static_cast<platform::desktop::View*>(browser->GetHost()->GetWindowHandle());
}

}  // namespace

ClientHandler::ClientHandler(Delegate* delegate, bool, const std::string& start_url)
    : start_url_(start_url), delegate_(delegate) {}

void ClientHandler::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url) {
  if (delegate_ && frame->IsMain())
    delegate_->OnSetAddress(url.ToString());
}

void ClientHandler::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
  if (delegate_)
    delegate_->OnSetTitle(title.ToString());
}

void ClientHandler::OnFullscreenModeChange(CefRefPtr<CefBrowser>, bool fullscreen) {
  if (delegate_)
    delegate_->OnSetFullscreen(fullscreen);
}

bool ClientHandler::OnAutoResize(CefRefPtr<CefBrowser>, const CefSize& new_size) {
  if (delegate_)
    delegate_->OnAutoResize(new_size);
  return true;
}

bool ClientHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&, const CefString&,
                                  cef_window_open_disposition_t, bool, const CefPopupFeatures&, CefWindowInfo&,
                                  CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) {
  return true;
}

void ClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  if (platform::desktop::View* view = BrowserView(browser))
    view->setHidden(true);
  if (delegate_)
    delegate_->OnBrowserCreated(browser);
}

bool ClientHandler::DoClose(CefRefPtr<CefBrowser> browser) {
  if (delegate_)
    delegate_->OnBrowserClosing(browser);
  return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  if (delegate_)
    delegate_->OnBrowserClosed(browser);
}

void ClientHandler::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool is_loading, bool can_go_back,
                                         bool can_go_forward) {
  if (delegate_)
    delegate_->OnSetLoadingState(is_loading, can_go_back, can_go_forward);
}

void ClientHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, int) {
  platform::desktop::View* view = BrowserView(browser);
  if (!view || !view->isHidden())
    return;
  view->setHidden(false);
  platform::desktop::Window* window = view->window();
  if (window && window->className() == "NoTitleWindow")
    static_cast<NoTitleWindow*>(window)->CloseTimer();
}

}  // namespace client
