// The browser process's handler of "client://tests/": handler.html, a page
// made for each request that shows the request, and logo.png from the
// resource folder.
#pragma once

namespace client {
namespace scheme_test {

// Browser process, once the framework runs.
void RegisterSchemeHandlers();

}  // namespace scheme_test
}  // namespace client
