// What WebKit handed this web process when it loaded the helper module.
#pragma once

#include "platform/framework/ipc/web_process_data.h"

typedef struct _WebKitWebExtension WebKitWebExtension;

namespace cef_internal {

struct WebProcessStart {
  WebKitWebExtension* extension = nullptr;
  ipc::WebProcessData data;
};

// Null until CefMainArgsForWebProcess has run with the framework's data.
const WebProcessStart* GetWebProcessStart();

}  // namespace cef_internal
