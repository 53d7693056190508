// The framework's switches on the command line that the engine honours,
// seen from pages.
#include <gtest/gtest.h>

#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/recording_client.h"

namespace {

struct Case {
  const char* name;
  std::vector<const char*> switches;
  // A page of another origin answers a script, which reads what it says.
  const char* cross_origin_read;
  // The camera and microphone, as the page sees them.
  const char* media;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class EngineSwitchesTest : public testing::TestWithParam<Case> {};

TEST_P(EngineSwitchesTest, PagesSeeWhatTheSwitchesAllow) {
  test_support::EngineScope engine(GetParam().switches);
  ASSERT_TRUE(engine.initialized());
  test_support::HttpFixture page, other;
  page.Set("/", {200, "text/html", "<p>page</p>"});
  other.Set("/data", {200, "text/plain", "other's"});
  CefRefPtr<test_support::RecordingClient> client = new test_support::RecordingClient();
  client->Open(page.Url("/"));
  ASSERT_TRUE(client->WaitFor("idle"));
  client->browser()->GetMainFrame()->ExecuteJavaScript(
      "fetch('" + other.Url("/data") + "').then(r => r.text(), () => 'refused').then(t => document.title = t);", "",
      0);
  EXPECT_TRUE(client->WaitFor(std::string("title ") + GetParam().cross_origin_read));
  EXPECT_EQ(client->Evaluate("typeof (navigator.mediaDevices && navigator.mediaDevices.getUserMedia)"),
            GetParam().media);
}

INSTANTIATE_TEST_SUITE_P(Switches, EngineSwitchesTest,
                         testing::Values(Case{"None", {}, "refused", "undefined"},
                                         Case{"DisableWebSecurity", {"--disable-web-security"}, "other's", "undefined"},
                                         Case{"EnableMediaStream", {"--enable-media-stream"}, "refused", "function"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
