#include "platform/framework/engine/permission_callback.h"

#include <webkit2/webkit2.h>

#include "include/wrapper/cef_closure_task.h"

namespace cef_engine {
namespace {

// UI thread. Takes the request's reference.
void Answer(WebKitPermissionRequest* request, bool allow) {
  if (allow)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  g_object_unref(request);
}

}  // namespace

PermissionCallback::PermissionCallback(WebKitPermissionRequest* request)
    : request_(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))) {}

PermissionCallback::~PermissionCallback() { Continue(false); }

void PermissionCallback::Continue(bool allow) {
  if (done_.exchange(true))
    return;
  WebKitPermissionRequest* request = request_;
  if (CefCurrentlyOn(TID_UI)) {
    Answer(request, allow);
    return;
  }
  // After the framework has gone down WebKit's objects are left alone.
  CefPostTask(TID_UI, base::Closure([request, allow] { Answer(request, allow); }));
}

}  // namespace cef_engine
