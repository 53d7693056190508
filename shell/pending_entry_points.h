// Entry points of services that other branches build. Until they are linked
// in, pending_entry_points.cc stands in for them with the behaviour noted at
// each; the names and signatures are the ones those services have.
#pragma once

#include "include/cef_browser.h"

namespace client {
namespace test_runner {

// Registers the test pages' scheme handlers. The stand-in registers none.
void RegisterSchemeHandlers();
// Runs a test-menu command on the browser. The stand-in runs nothing.
void RunTest(CefRefPtr<CefBrowser> browser, int id);

}  // namespace test_runner
}  // namespace client
