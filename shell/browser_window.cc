/*
 * Keeps the browser pointer in step with the browser's life and passes its start and end on to the
 * delegate.
 */
#include "shell/browser_window.h"

namespace client {

BrowserWindow::~BrowserWindow() {
  if (client_handler_)
    client_handler_->DetachDelegate();
}

void BrowserWindow::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  browser_ = browser;
  delegate_->OnBrowserCreated(browser);
}

void BrowserWindow::OnBrowserClosing(CefRefPtr<CefBrowser>) { is_closing_ = true; }

void BrowserWindow::OnBrowserClosed(CefRefPtr<CefBrowser>) {
  browser_ = nullptr;
  if (client_handler_)
    client_handler_->DetachDelegate();
  // Cleared before the delegate call, so the destructor does not detach again.
  client_handler_ = nullptr;
  delegate_->OnBrowserWindowDestroyed();
}

}  // namespace client
