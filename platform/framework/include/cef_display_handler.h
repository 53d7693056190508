/*
 * Lets a client mirror what a browser shows around its page, such as address, title, icons,
 * tooltip and status text. The methods have default bodies, so a client overrides just those it
 * needs. The void ones only notify; the bool ones return false by default, which leaves the matter
 * to the framework.
 */
#pragma once

#include <vector>

#include "include/cef_browser.h"

class CefDisplayHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) {
    (void)browser, (void)frame, (void)url;
  }
  virtual void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) { (void)browser, (void)title; }
  virtual void OnFaviconURLChange(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& icon_urls) {
    (void)browser, (void)icon_urls;
  }
  virtual void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) {
    (void)browser, (void)fullscreen;
  }
  // `text` can be modified, so an override may reword the tooltip and still return false to have
  // the framework show it.
  virtual bool OnTooltip(CefRefPtr<CefBrowser> browser, CefString& text) {
    (void)browser, (void)text;
    return false;
  }
  virtual void OnStatusMessage(CefRefPtr<CefBrowser> browser, const CefString& value) { (void)browser, (void)value; }
  // True keeps the message off the framework's own console output.
  virtual bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, const CefString& message, const CefString& source,
                                int line) {
    (void)browser, (void)message, (void)source, (void)line;
    return false;
  }
  virtual bool OnAutoResize(CefRefPtr<CefBrowser> browser, const CefSize& new_size) {
    (void)browser, (void)new_size;
    return false;
  }
};
