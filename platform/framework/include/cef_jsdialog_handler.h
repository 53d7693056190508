#pragma once

#include "include/cef_browser.h"
#include "include/internal/cef_window_info.h"

class CefJSDialogCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(bool success, const CefString& user_input) = 0;
};

// alert, confirm and prompt of a page. A dialog whose callback is dropped
// without being run ends as cancelled.
class CefJSDialogHandler : public virtual CefBaseRefCounted {
 public:
  // True: the handler runs the dialog (now or later through the callback).
  // False with `suppress_message` set: the dialog ends as cancelled at once.
  virtual bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, cef_jsdialog_type_t dialog_type,
                          const CefString& message_text, const CefString& default_prompt_text,
                          CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) {
    (void)browser, (void)origin_url, (void)dialog_type, (void)message_text, (void)default_prompt_text;
    (void)callback, (void)suppress_message;
    return false;
  }
  virtual bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser, const CefString& message_text, bool is_reload,
                                    CefRefPtr<CefJSDialogCallback> callback) {
    (void)browser, (void)message_text, (void)is_reload, (void)callback;
    return false;
  }
  virtual void OnResetDialogState(CefRefPtr<CefBrowser> browser) { (void)browser; }
  virtual void OnDialogClosed(CefRefPtr<CefBrowser> browser) { (void)browser; }
};
