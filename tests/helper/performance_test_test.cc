// The performance-test page functions in real pages: the renderer
// application of the helper, over JavaScriptCore, in this process and in the
// helper executable.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "helper/client_app_renderer.h"
#include "platform/framework/ipc/protocol.h"
#include "tests/support/renderer_peer.h"

namespace {

using test_support::RendererPeer;

// Tests the performance-test functions of pages without a web process, by driving a RendererPeer
// directly. The base fixture runs the renderer application in the test's own process, and the
// derived one replaces SetUp to run the helper executable instead. Either way Start prepares the
// peer and creates one browser, Load commits a document and waits until it is loaded, and Run
// executes a script and returns the console line that carries its tag.
constexpr int kBrowser = 1;
constexpr int64_t kMainFrame = 0x180000001;
constexpr int64_t kChildFrame = 0x180000002;
const char kUrl[] = "http://127.0.0.1:55239/index.html";

// The order is part of the check: the list test joins these names one by one and compares the
// result with what GetPerfTests gives.
const char* const kTestNames[] = {
    "V8NullCreate", "V8BoolCreate", "V8IntCreate", "V8UIntCreate", "V8DoubleCreate", "V8DateCreate", "V8StringCreate",
    "V8ArrayCreate", "V8ArraySetValue", "V8ArrayGetValue", "V8FunctionCreate", "V8FunctionExecute",
    "V8FunctionExecuteWithContext", "V8ObjectCreate", "V8ObjectCreateWithAccessor", "V8ObjectCreateWithInterceptor",
    "V8ObjectSetValue", "V8ObjectGetValue", "V8ObjectSetValueWithAccessor", "V8ObjectGetValueWithAccessor",
    "V8ContextEnterExit", "V8ContextEval",
};

// A script that logs "<tag> " and what `expression` gives (or the message
// it throws), described by kind.
std::string Describe(const std::string& tag, const std::string& expression) {
  // Null, dates and arrays are told apart before typeof, which calls all three 'object'. The
  // expression goes into the script as it stands, so it may use single quotes, as in
  // RunPerfTest('V8NullCreate').
  return "try { var v = " + expression +
         "; var d = v === undefined ? 'undefined' : v === null ? 'null'"
         " : v instanceof Date ? (Math.abs(v - Date.now()) < 60000 ? 'date now' : 'date ' + v)"
         " : Array.isArray(v) ? 'array ' + v.length : typeof v + ' ' + v;"
         " console.log('" +
         tag + " ' + d); } catch (e) { console.log('" + tag + " threw ' + e.message); }";
}

class PerformanceTestTest : public testing::Test {
 protected:
  // Takes over the peer. The browser is created after Init, and both come before any Load, which
  // commits into that browser.
  void Start(std::unique_ptr<RendererPeer> peer) {
    peer_ = std::move(peer);
    ASSERT_TRUE(peer_);
    peer_->Init();
    peer_->CreateBrowser(kBrowser);
  }
  void SetUp() override { Start(RendererPeer::StartInProcess(new client::ClientAppRenderer())); }

  void Load(int64_t frame, int64_t parent, const std::string& html) {
    // Counted before the commit, so that the wait ends with this document and not an earlier one:
    // for the second load of a test the count is 1 and the wait is for 2.
    const size_t loaded = peer_->Received(ipc::kDocumentLoaded).size();
    peer_->Commit(kBrowser, frame, parent, kUrl, html);
    ASSERT_TRUE(peer_->WaitForCount(ipc::kDocumentLoaded, loaded + 1));
  }
  // Runs `code` in the frame; the first console line that starts with `tag`
  // and a blank, so each call needs a tag of its own.
  std::string Run(const std::string& code, const std::string& tag, int64_t frame = kMainFrame) {
    peer_->ExecuteJavaScript(kBrowser, frame, code);
    // With the blank, tag "call1" matches "call1 threw" but would not match a line starting with
    // "call10".
    const std::string prefix = tag + " ";
    return peer_->WaitForConsole([&](const std::string& text) { return text.compare(0, prefix.size(), prefix) == 0; })
        .value_or("<none>");
  }

  std::unique_ptr<RendererPeer> peer_;
};

TEST_F(PerformanceTestTest, TheTestsAreListedInOrderWithTheirIterations) {
  Load(kMainFrame, 0, "<p>");
  std::string expected = "tests 22";
  for (const char* name : kTestNames)
    expected += std::string(" ") + name + ":10000";
  EXPECT_EQ(Run("var t = GetPerfTests(); console.log('tests ' + t.length + ' ' + "
                "t.map(function (e) { return e[0] + ':' + e[1]; }).join(' '));",
                "tests"),
            expected);
}

// Expects nothing after the tag. Any name that follows is a test whose result was not a whole
// number of milliseconds from 0 up.
TEST_F(PerformanceTestTest, EveryTestRunsAndReturnsWholeMilliseconds) {
  Load(kMainFrame, 0, "<p>");
  EXPECT_EQ(Run("var odd = GetPerfTests().filter(function (e) {"
                "  var ms = RunPerfTest(e[0]); return !(Number.isInteger(ms) && ms >= 0); });"
                "console.log('ran ' + odd.join(','));",
                "ran"),
            "ran ");
}

// The wrong case in 'v8nullcreate' shows that names must match exactly. A number, a missing
// argument or one too many is refused before any lookup.
TEST_F(PerformanceTestTest, RunPerfTestRefusesWhatItDoesNotKnow) {
  Load(kMainFrame, 0, "<p>");
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"RunPerfTest('v8nullcreate')", "threw Unknown test: v8nullcreate"},
      {"RunPerfTest('')", "threw Unknown test: "},
      {"RunPerfTest()", "threw Invalid function parameters"},
      {"RunPerfTest(5)", "threw Invalid function parameters"},
      {"RunPerfTest('V8NullCreate', 1)", "threw Invalid function parameters"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string tag = "call" + std::to_string(i);
    EXPECT_EQ(Run(Describe(tag, cases[i].call), tag), tag + " " + cases[i].result) << cases[i].call;
  }
}

// Arguments of the wrong type or number give undefined, whereas whole numbers without a value to
// return throw: "Not implemented" for 10, "Not supported" for 11 and -1.
TEST_F(PerformanceTestTest, PerfTestReturnValueGivesEachKind) {
  Load(kMainFrame, 0, "<p>");
  const struct {
    const char* arguments;
    const char* result;
  } cases[] = {
      {"", "number 1"},
      {"0", "undefined"},
      {"1", "null"},
      {"2", "boolean true"},
      {"3", "number 1"},
      {"4", "number 1"},
      {"5", "number 1.234"},
      {"6", "date now"},
      {"7", "string Hello, world!"},
      {"8", "object [object Object]"},
      {"9", "array 8"},
      {"10", "threw Not implemented"},
      {"11", "threw Not supported"},
      {"-1", "threw Not supported"},
      {"'3'", "undefined"},
      {"1.5", "undefined"},
      {"3, 4", "undefined"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string tag = "value" + std::to_string(i);
    const std::string call = std::string("PerfTestReturnValue(") + cases[i].arguments + ")";
    EXPECT_EQ(Run(Describe(tag, call), tag), tag + " " + cases[i].result) << call;
  }
}

TEST_F(PerformanceTestTest, TheFunctionsAreReadOnlyInEveryFrameAndEvalKeepsThePagesGlobals) {
  Load(kMainFrame, 0, "<p>");
  // The child's script sets the global during loading, so it is in place once Load returns.
  Load(kChildFrame, kMainFrame, "<script>var i = 'kept';</script>");
  // The three assignments have no effect and, outside strict mode, raise no error. Running this in
  // the child shows that the protection is not limited to the main frame.
  EXPECT_EQ(Run("GetPerfTests = 1; RunPerfTest = 2; PerfTestReturnValue = 3; console.log('types ' + "
                "[typeof GetPerfTests, typeof RunPerfTest, typeof PerfTestReturnValue].join(' '));",
                "types", kChildFrame),
            "types function function function");
  EXPECT_EQ(Run("RunPerfTest('V8ContextEval'); console.log('i ' + i);", "i", kChildFrame), "i kept");
}

// Inherits Load and Run unchanged, so the same kind of check goes through a separate process.
class HelperPerformanceTestTest : public PerformanceTestTest {
 protected:
  void SetUp() override { Start(RendererPeer::StartHelper(TILLORA_HELPER_PATH)); }
};

TEST_F(HelperPerformanceTestTest, TheHelpersPagesHaveTheFunctions) {
  Load(kMainFrame, 0, "<p>");
  // Multiplying by 0 takes the varying time out of the result: 22 + 3 * 0 is 22. The test still
  // has to run, because an exception would be logged instead of the number.
  EXPECT_EQ(Run(Describe("count", "GetPerfTests().length + RunPerfTest('V8NullCreate') * 0"), "count"),
            "count number 22");
  // Close gives the helper's exit status, so a failure while it shuts down shows here.
  EXPECT_EQ(peer_->Close(), 0) << "the helper ends cleanly";
}

}  // namespace
