// The page's window and system commands: "WindowTest.<command>" queries.
#pragma once

#include <memory>
#include <set>

#include "include/wrapper/cef_message_router.h"
#include "services/window/window_test_runner_mac.h"

namespace client {
namespace window_test {

class Handler : public CefMessageRouterBrowserSide::Handler {
 public:
  Handler();
  explicit Handler(std::unique_ptr<WindowTestRunnerMac> runner);
  ~Handler() override;

  bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64_t query_id, const CefString& request,
               bool persistent, CefRefPtr<Callback> callback) override;

 private:
  // The commands that are the whole text; false when none matches.
  bool RunExactCommand(const std::string& text, CefRefPtr<CefBrowser> browser, CefRefPtr<Callback> callback);
  // The commands that take the rest of the text; false when none matches.
  bool RunPrefixCommand(const std::string& text, CefRefPtr<CefBrowser> browser, CefRefPtr<Callback> callback);

  std::unique_ptr<WindowTestRunnerMac> runner_;
};

void CreateMessageHandlers(std::set<CefMessageRouterBrowserSide::Handler*>& handlers);

}  // namespace window_test
}  // namespace client
