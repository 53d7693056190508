// Requests the browser process asks the main frame to load with a method or
// post data that WebKit's own load call cannot carry. WebKit loads the URL
// with the request's key in a header, and the loopback proxy puts the
// request back together before it meets the framework's request handling.
#pragma once

#include <string>

#include "include/cef_request.h"

namespace cef_engine {

constexpr char kPendingLoadHeader[] = "X-Tillora-Load";

// Any thread. The key to put in the header.
std::string AddPendingLoad(CefRefPtr<CefRequest> request);
// Any thread; once per key. Null for a key that is not pending.
CefRefPtr<CefRequest> TakePendingLoad(const std::string& key);

}  // namespace cef_engine
