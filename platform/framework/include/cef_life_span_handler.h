#pragma once

#include "include/cef_browser.h"
#include "include/internal/cef_types_wrappers.h"
#include "include/internal/cef_window_info.h"

class CefClient;

// A browser's birth and death, on the UI thread.
class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:
  // A page asked for a new window; true cancels it.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                             const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                             bool user_gesture, const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings, bool* no_javascript_access) {
    (void)browser, (void)frame, (void)target_url, (void)target_frame_name, (void)target_disposition;
    (void)user_gesture, (void)popupFeatures, (void)windowInfo, (void)client, (void)settings;
    (void)no_javascript_access;
    return false;
  }
  // The framework's first word about a new browser.
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) { (void)browser; }
  // The browser is closing; false lets the framework close it its own way.
  virtual bool DoClose(CefRefPtr<CefBrowser> browser) {
    (void)browser;
    return false;
  }
  // The framework's last word about a browser.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) { (void)browser; }
};
