// What the browser process gives each new web process through WebKit's
// initialization data: the renderer's command line, the extra information of
// OnRenderProcessThreadCreated, and the token of the request header.
#pragma once

#include <string>
#include <vector>

#include "include/cef_values.h"

typedef struct _GVariant GVariant;

namespace ipc {

struct WebProcessData {
  std::vector<std::string> argv;
  CefRefPtr<CefListValue> extra_info;
  std::string request_token;
};

// A new floating GVariant.
GVariant* ToVariant(const WebProcessData& data);
// False when `variant` does not hold well-formed data.
bool FromVariant(GVariant* variant, WebProcessData& data);

}  // namespace ipc
