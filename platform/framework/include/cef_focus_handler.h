/*
 * Tells a client when keyboard focus enters or leaves a browser, and lets it refuse focus
 * beforehand; the defaults refuse nothing.
 */
#pragma once

#include "include/cef_browser.h"

enum cef_focus_source_t {
  FOCUS_SOURCE_NAVIGATION = 0,
  FOCUS_SOURCE_SYSTEM,
};

class CefFocusHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) { (void)browser, (void)next; }
  /* True cancels the focus change. */
  virtual bool OnSetFocus(CefRefPtr<CefBrowser> browser, cef_focus_source_t source) {
    (void)browser, (void)source;
    return false;
  }
  virtual void OnGotFocus(CefRefPtr<CefBrowser> browser) { (void)browser; }
};
