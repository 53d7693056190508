#pragma once

#include "include/cef_jsdialog_handler.h"
#include "platform/framework/engine/renderer_host.h"

namespace cef_engine {

// Ends one page dialog in the renderer, once. A callback that is dropped
// without being run ends its dialog as cancelled.
class DialogCallback : public CefJSDialogCallback {
 public:
  DialogCallback(scoped_refptr<RendererHost> renderer, int request_id);
  ~DialogCallback() override;

  void Continue(bool success, const CefString& user_input) override;

 private:
  scoped_refptr<RendererHost> renderer_;
  const int request_id_;
  std::atomic<bool> done_{false};

  IMPLEMENT_REFCOUNTING(DialogCallback);
};

}  // namespace cef_engine
