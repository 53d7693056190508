#include "platform/framework/engine/dialog_callback.h"

#include "platform/framework/ipc/protocol.h"

namespace cef_engine {

DialogCallback::DialogCallback(scoped_refptr<RendererHost> renderer, int request_id)
    : renderer_(renderer), request_id_(request_id) {}

DialogCallback::~DialogCallback() { Continue(false, CefString()); }

void DialogCallback::Continue(bool success, const CefString& user_input) {
  if (done_.exchange(true) || !renderer_)
    return;
  renderer_->Send(
      ipc::MessageWriter(ipc::kDialogResult).Int32(request_id_).Bool(success).String(user_input.ToString()).Take());
}

}  // namespace cef_engine
