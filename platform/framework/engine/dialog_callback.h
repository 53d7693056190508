#pragma once

#include <atomic>

#include "include/cef_jsdialog_handler.h"

typedef struct _WebKitScriptDialog WebKitScriptDialog;

namespace cef_engine {

// Ends one of WebKit's script dialogs, once, on the UI thread. A callback
// that is dropped without being run ends its dialog as cancelled.
class DialogCallback : public CefJSDialogCallback {
 public:
  explicit DialogCallback(WebKitScriptDialog* dialog);
  ~DialogCallback() override;

  // Any thread.
  void Continue(bool success, const CefString& user_input) override;

 private:
  WebKitScriptDialog* dialog_;  // Ours until the dialog is ended.
  std::atomic<bool> done_{false};

  IMPLEMENT_REFCOUNTING(DialogCallback);
};

}  // namespace cef_engine
