// A request of a page for one of the framework's URI schemes ("client",
// the application's custom schemes, chrome-extension): answered by the
// framework's resource handling, as a plain http request is through the
// loopback proxy. UI thread.
#pragma once

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace cef_engine {

void StartSchemeRequest(WebKitURISchemeRequest* request);

}  // namespace cef_engine
