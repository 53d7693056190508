// Answers of the prompts that the test commands put to the user for a frame
// rate or a device scale factor, sent back through the router as
// "Prompt.<type>:<value>".
#pragma once

#include <string>

#include "include/wrapper/cef_message_router.h"

namespace client {
namespace test_runner {

class PromptHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64_t query_id, const CefString& request,
               bool persistent, CefRefPtr<Callback> callback) override;

  static void SetDSFOnMainThread(CefRefPtr<CefBrowser> browser, float dsf);
};

// Runs the page's prompt dialog and sends its answer to PromptHandler.
void Prompt(CefRefPtr<CefBrowser> browser, const std::string& type, const std::string& label,
            const std::string& default_value);

}  // namespace test_runner
}  // namespace client
