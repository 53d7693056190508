/*
 * Offers key events to the client at two points, before the page and after the page has left them
 * unhandled. Both defaults return false, so keys take their normal course.
 */
#pragma once

#include "include/cef_browser.h"
#include "include/internal/cef_window_info.h"

class CefKeyboardHandler : public virtual CefBaseRefCounted {
 public:
  // Before the page sees the key; true swallows it.
  virtual bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                             bool* is_keyboard_shortcut) {
    (void)browser, (void)event, (void)os_event, (void)is_keyboard_shortcut;
    return false;
  }
  virtual bool OnKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event) {
    (void)browser, (void)event, (void)os_event;
    return false;
  }
};
