// The test runner: the diagnostic commands of the application menu, run on a
// browser, and the test resources every client handler's resource manager
// serves under "http://tests/".
#pragma once

#include <string>

#include "include/cef_browser.h"
#include "include/cef_request.h"
#include "include/cef_response_filter.h"
#include "include/wrapper/cef_resource_manager.h"

namespace client {
namespace test_runner {

// The menu commands, by the identifiers the application menu sends.
enum TestCommand : int {
  kTestGetSource = 32700,
  kTestGetText = 32701,
  kTestOtherTests = 32702,
  kTestPluginInfo = 32703,
  kTestWindowNew = 32704,
  kTestWindowPopup = 32705,
  kTestPrint = 32706,
  kTestRequest = 32707,
  kTestTracingBegin = 32708,
  kTestTracingEnd = 32709,
  kTestZoomIn = 32710,
  kTestZoomOut = 32711,
  kTestZoomReset = 32712,
  kTestSetFps = 32713,
  kTestSetScaleFactor = 32714,
  kTestPrintToPdf = 32715,
};

// Main thread. Runs command `id` on `browser`; a null browser or an unknown
// id does nothing.
void RunTest(CefRefPtr<CefBrowser> browser, int id);

// Shows `message` as an alert of the browser's page.
void Alert(CefRefPtr<CefBrowser> browser, const std::string& message);

// A plain-text account of a request: its URL, method, headers and post
// data. Nothing in it is escaped.
std::string DumpRequestContents(CefRefPtr<CefRequest> request);

// Any thread; the manager is set up on the IO thread: the URL filter of the
// test origin, the request dump page and the resource folder under
// "http://tests/".
void SetupResourceManager(CefRefPtr<CefResourceManager> resource_manager);

// IO thread. The filter for a response of the test tooling, or null.
CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                       CefRefPtr<CefRequest> request,
                                                       CefRefPtr<CefResponse> response);

// Browser process, once the framework runs: the handler of "client://tests/".
void RegisterSchemeHandlers();

}  // namespace test_runner
}  // namespace client
