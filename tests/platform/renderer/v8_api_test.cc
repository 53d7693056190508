// The V8-style value API over real JavaScriptCore contexts of WebKit's
// frames, checked in the web process (v8_api_cases.cc).
#include <gtest/gtest-spi.h>

#include "tests/platform/renderer/renderer_fixture.h"

namespace {

class V8ApiTest : public renderer_test::RendererTest {
 protected:
  // Opens a served page first, so that each case has a live main frame whose context it can use.
  void SetUp() override {
    RendererTest::SetUp();
    Serve("http://tests/v8.html", "<p>values</p>");
    Open("http://tests/v8.html");
  }
};

// The string must match the name of a RENDERER_CASE in v8_api_cases.cc. The compiler can't check
// it; a wrong one fails when the test runs.
TEST_F(V8ApiTest, ValuesOfEveryKindAnswerTheirTypeAndValue) { RunInRenderer("ValuesOfEveryKind"); }
TEST_F(V8ApiTest, PropertyAttributesHoldAgainstThePage) { RunInRenderer("PropertyAttributes"); }
TEST_F(V8ApiTest, ArraysAndObjectsByIndexAndKey) { RunInRenderer("ArraysAndObjects"); }
TEST_F(V8ApiTest, NativeFunctionsSeeTheirArgumentsReceiverAndContext) { RunInRenderer("NativeFunctions"); }
TEST_F(V8ApiTest, ExecuteFunctionReportsItsExceptionOnTheFunction) { RunInRenderer("ExecuteFunction"); }
TEST_F(V8ApiTest, AccessorsServeTheirDeclaredProperties) { RunInRenderer("Accessors"); }
TEST_F(V8ApiTest, InterceptorsSeeNamedAndIndexedAccess) { RunInRenderer("Interceptors"); }
TEST_F(V8ApiTest, UserDataStaysWithObjectsTheFrameworkMade) { RunInRenderer("UserData"); }
TEST_F(V8ApiTest, EvalGivesResultsOrTheExceptionWithItsPlace) { RunInRenderer("EvalResultsAndExceptions"); }
TEST_F(V8ApiTest, EnterAndExitNestContexts) { RunInRenderer("EnterAndExit"); }
TEST_F(V8ApiTest, StackTracesListTheScriptFramesInnermostFirst) { RunInRenderer("StackTraces"); }
TEST_F(V8ApiTest, RendererCallsRunOnTheRendererThread) { RunInRenderer("RendererThread"); }

// The order matters: keep a value, replace the page, then wait until the old context is reported
// as released. Without the wait the second case could look at values that are still valid.
TEST_F(V8ApiTest, ValuesTurnInvalidWhenTheirContextIsReleased) {
  RunInRenderer("KeepAValue");
  Serve("http://tests/next.html", "<p>next</p>");
  Load("http://tests/next.html");
  ASSERT_TRUE(WaitForRendererEvent("context released main http://tests/v8.html valid"));
  RunInRenderer("ValuesOfTheOldDocumentAreInvalid");
}

// Expects the failure itself: the macro passes only if the call fails non-fatally with this text,
// so a mistyped case name can't go unnoticed.
TEST_F(V8ApiTest, AnUnknownCheckFails) {
  EXPECT_NONFATAL_FAILURE(RunInRenderer("NoSuchCase"), "no case of that name");
}

}  // namespace
