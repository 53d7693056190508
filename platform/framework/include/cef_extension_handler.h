#pragma once

#include "include/cef_browser.h"
#include "include/cef_extension.h"
#include "include/cef_load_handler.h"

// Hears how the loading of an extension ended, on the UI thread, and tells
// the framework which browser an extension works on.
class CefExtensionHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnExtensionLoadFailed(cef_errorcode_t result) { (void)result; }
  virtual void OnExtensionLoaded(CefRefPtr<CefExtension> extension) { (void)extension; }
  // The browser that an extension's calls on "the active tab" act on, asked
  // for by `browser`, a browser of the extension. This engine runs no
  // extension scripts and so never asks.
  virtual CefRefPtr<CefBrowser> GetActiveBrowser(CefRefPtr<CefExtension> extension, CefRefPtr<CefBrowser> browser,
                                                 bool include_incognito) {
    (void)extension, (void)browser, (void)include_incognito;
    return nullptr;
  }
};
