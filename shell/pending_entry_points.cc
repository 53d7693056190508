/*
 * Both bodies are empty, so calling them has no effect.
 */
#include "shell/pending_entry_points.h"

namespace client {
namespace test_runner {

void RegisterSchemeHandlers() {}

void RunTest(CefRefPtr<CefBrowser> browser, int id) { (void)browser, (void)id; }

}  // namespace test_runner
}  // namespace client
