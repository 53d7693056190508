// The renderer application object in this process, for what a helper process
// cannot show from outside.
#include <gtest/gtest.h>

#include "helper/client_app_renderer.h"
#include "include/test/cef_framework_testing.h"

namespace {

// The same handler is called twice, with reporting off and then on, so the setting must be looked
// up at each call and not once at construction.
TEST(ClientAppRendererTest, SetsTheCrashKeysOnlyWhenCrashReportingIsOn) {
  cef_testing::ResetRecords();
  CefRefPtr<CefRenderProcessHandler> handler = (new client::ClientAppRenderer())->GetRenderProcessHandler();
  handler->OnRenderThreadCreated(CefListValue::Create());
  EXPECT_TRUE(cef_testing::CrashKeys().empty());
  cef_testing::SetCrashReportingEnabled(true);
  handler->OnRenderThreadCreated(CefListValue::Create());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"testkey1", "value1_renderer"}, {"testkey2", "value2_renderer"}, {"testkey3", "value3_renderer"}};
  // Comparing vectors checks the order of the keys as well as their values.
  EXPECT_EQ(cef_testing::CrashKeys(), expected);
}

TEST(ClientAppRendererTest, MessagesTheRouterDoesNotTakeAreNotHandled) {
  CefRefPtr<CefRenderProcessHandler> handler = (new client::ClientAppRenderer())->GetRenderProcessHandler();
  // WebKit initialization comes first in a real renderer too, before messages arrive.
  handler->OnWebKitInitialized();
  // The browser and frames are null, so the handler has to give its refusals without relying on
  // them.
  EXPECT_FALSE(handler->OnProcessMessageReceived(nullptr, PID_BROWSER, CefProcessMessage::Create("Other")));
  EXPECT_FALSE(handler->OnBeforeNavigation(nullptr, nullptr, nullptr, NAVIGATION_OTHER, false));
  EXPECT_FALSE(handler->GetLoadHandler());
}

}  // namespace
