// The helper module as WebKit loads it into real web processes: the page
// functions of the local pages, the router's round trips, the focus report
// and the performance-test functions, with the real browser-side router.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/hardware/registry.h"
#include "shell/system_util.h"
#include "tests/support/child_processes.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/router_page.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using test_support::kLocalUrl;
using test_support::QueryScript;
using test_support::RunMainLoopUntil;

// Shows pages in real web processes and watches them from the browser side. A test calls Start,
// registers documents with Serve, shows the main one with Open, then runs scripts in a frame and
// reads the console lines they log. Page queries gather in h_->handler and are answered through
// its callbacks. Since all of this crosses processes, results are waited for by running the main
// loop. PerformanceTestTest does the first steps in its SetUp and adds a call that runs a script
// and fetches its line.
class HelperTest : public testing::Test {
 protected:
  // After the test has set the environment the web processes inherit.
  void Start() {
    // The engine comes up inside this constructor, which is why it is not built with the fixture:
    // a variable set later would be too late for the web processes.
    h_ = std::make_unique<test_support::RouterPage>();
    ASSERT_TRUE(h_->engine.initialized());
  }

  // Null until Start, so no test may touch it earlier.
  std::unique_ptr<test_support::RouterPage> h_;
};

// Access goes by each frame's own address: the child on "tests" gets all four functions, while the
// one on the other host, inside the same local page, lacks the two hardware ones.
TEST_F(HelperTest, LocalPagesAndTheirFramesGetAllFourFunctionsOthersOnlyTheRouters) {
  Start();
  // The frames' documents are registered before Open, because loading the main page requests them.
  h_->Serve("http://tests/child.html", "<p>child</p>");
  h_->Serve("http://other.example/ad.html", "<p>ad</p>");
  h_->Serve(kLocalUrl,
            "<iframe name=child src='http://tests/child.html'></iframe>"
            "<iframe name=ad src='http://other.example/ad.html'></iframe>");
  h_->Open();
  const struct {
    const char* frame;
    const char* functions;
  } cases[] = {
      {"", "function function function function"},
      {"child", "function function function function"},
      {"ad", "undefined undefined function function"},
  };
  for (const auto& c : cases) {
    // An empty name stands for the main frame, and the others are looked up by the name attribute
    // of their iframe.
    CefRefPtr<CefFrame> frame = *c.frame ? h_->SubFrame(c.frame) : h_->browser->GetMainFrame();
    ASSERT_TRUE(frame) << c.frame;
    const std::string tag = std::string("functions ") + c.frame + " ";
    h_->Run("console.log('" + tag +
                "' + [typeof GetHardID, typeof GetHardName, typeof Printer, typeof PrinterCancel].join(' '));",
            frame);
    EXPECT_EQ(h_->Console(tag), tag + c.functions) << c.frame;
  }
}

// The id is the first disk's serial with its blanks removed, "S1 23 4" to S1234, then the platform
// serial C02X, then the interface address with dashes. The second call shows that extra arguments
// are ignored.
TEST_F(HelperTest, HardwareFunctionsAnswerFromTheMachine) {
  test_support::TempDir dir;
  test_support::FakeSysfs sysfs(dir.path());
  sysfs.AddDisk("sda", "ahci", "S1 23 4");
  sysfs.AddDisk("sdb", "ahci", "SECOND");
  sysfs.SetPlatformSerial("C02X");
  sysfs.AddInterface("eth0", 2, "00:1b:63:aa:bb:cc");
  // Points the hardware lookup at the fake tree. It must be in place before Start, since the
  // lookup happens in a web process that inherits the variable.
  test_support::ScopedEnv root(platform::hardware::kSysfsRootEnvironment, dir.path());
  Start();
  h_->Serve(kLocalUrl,
            "<script>console.log('id ' + GetHardID() + ' ' + GetHardID(1, 'two', {}));"
            "console.log('name ' + GetHardName());"
            "GetHardID = 5; console.log('replaced ' + GetHardID);</script>");
  h_->Open();
  EXPECT_EQ(h_->Console("id"), "id S1234C02X00-1b-63-aa-bb-cc S1234C02X00-1b-63-aa-bb-cc");
  EXPECT_EQ(h_->Console("name"), "name " + GetHostName());
  EXPECT_EQ(h_->Console("replaced"), "replaced 5");
}

// No disk is added, so the disk query fails. The platform serial is then left out with it, and the
// id is the interface address alone.
TEST_F(HelperTest, ADiskQueryThatFailsLeavesTheMacAloneAndTheRendererRunning) {
  test_support::TempDir dir;
  test_support::FakeSysfs sysfs(dir.path());
  sysfs.SetPlatformSerial("C02X");
  sysfs.AddInterface("eth0", 2, "00:1b:63:aa:bb:cc");
  test_support::ScopedEnv root(platform::hardware::kSysfsRootEnvironment, dir.path());
  Start();
  h_->Serve(kLocalUrl, "<script>console.log('id [' + GetHardID() + ']');</script>");
  h_->Open();
  EXPECT_EQ(h_->Console("id"), "id [00-1b-63-aa-bb-cc]");
  // The same page must still run scripts, so the failure has not ended its web process.
  h_->Run("console.log('still here')");
  EXPECT_EQ(h_->Console("still"), "still here");
}

// One single and one persistent query are open at the same time, and each must get its own answers
// and no others.
TEST_F(HelperTest, QueriesRoundTripThroughTheRouterInBothKinds) {
  Start();
  h_->Open();
  h_->Run("try { Printer() } catch (e) { console.log('thrown ' + e.message) }");
  EXPECT_EQ(h_->Console("thrown"), "thrown Invalid arguments; expecting a single object");
  h_->Run(QueryScript("once", "{\"Printer\":1}", false));
  h_->Run(QueryScript("many", "WindowTest.Status", true));
  // The callbacks are used by position below, so both queries have to be in: first the single one,
  // then the persistent one.
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_->handler.callbacks.size() == 2; }));
  EXPECT_EQ(h_->handler.queries, (std::vector<std::string>{"{\"Printer\":1}", "WindowTest.Status persistent"}));
  h_->handler.callbacks[0]->Success("printed");
  // The single query ended with its first answer. This one is dropped, and the page logs no second
  // "once ok" line.
  h_->handler.callbacks[0]->Success("dropped");
  std::thread worker([&] {
    h_->handler.callbacks[1]->Success("state");
    h_->handler.callbacks[1]->Success("yes");
  });
  // After the join both persistent answers have been given, and only their way to the page is left
  // to wait for.
  worker.join();
  // Waiting for the final answer first makes the two full lists below complete when they are
  // compared.
  EXPECT_EQ(h_->Console("many ok yes"), "many ok yes");
  EXPECT_EQ(h_->ConsoleTexts("once ok"), std::vector<std::string>{"once ok printed"});
  EXPECT_EQ(h_->ConsoleTexts("many ok"), (std::vector<std::string>{"many ok state", "many ok yes"}));
}

// Having the Printer function is not enough: a query from a frame of another host is answered with
// error -1 and never reaches the handler.
TEST_F(HelperTest, AForeignFramesQueryFailsAsCanceled) {
  Start();
  h_->Serve("http://other.example/frame.html", "<p>foreign</p>");
  h_->Serve(kLocalUrl, "<iframe name=foreign src='http://other.example/frame.html'></iframe>");
  h_->Open();
  CefRefPtr<CefFrame> foreign = h_->SubFrame("foreign");
  ASSERT_TRUE(foreign);
  // A new frame starts out with a blank document. Waiting for its address makes sure the script
  // runs in the foreign page, on which the refusal depends.
  ASSERT_TRUE(RunMainLoopUntil([&] { return foreign->GetURL() == "http://other.example/frame.html"; }));
  h_->Run(QueryScript("f", "WindowTest.Close", false), foreign);
  EXPECT_EQ(h_->Console("f fail"), "f fail -1 The query has been canceled");
  EXPECT_TRUE(h_->handler.queries.empty());
}

TEST_F(HelperTest, KillingTheWebProcessEndsItsQueries) {
  Start();
  h_->Open();
  h_->Run(QueryScript("k", "pending", true));
  // The query has to be known to the browser side before the kill, or there would be nothing to
  // cancel.
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_->handler.callbacks.size() == 1; }));
  test_support::KillWebProcesses();
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_->handler.canceled.size() == 1; }));
  // The callback is still held here after its query has gone. Using it must be harmless and leave
  // no query pending.
  h_->handler.callbacks[0]->Success("after the crash");
  EXPECT_EQ(h_->router->GetPendingCount(nullptr, nullptr), 0);
}

// Focus moves through the page's own scripts here. The reports are true for "a", nothing for "b"
// as it is editable too, false for the button, nothing for the blur since the button was not
// editable, and true for "a" again.
TEST_F(HelperTest, OnlyChangesOfEditableFocusAreReported) {
  Start();
  h_->Serve(kLocalUrl, "<input id=a><input id=b type=password><button id=ok>OK</button>");
  h_->Open();
  for (const char* id : {"ok", "a", "b", "ok"})
    h_->Run(std::string("document.getElementById('") + id + "').focus();");
  h_->Run("document.activeElement.blur();");
  h_->Run("document.getElementById('a').focus();");
  std::vector<bool> editable;
  ASSERT_TRUE(RunMainLoopUntil([&] {
    // Each pass reads all the messages from the start, so without this the entries of earlier
    // passes would be counted again.
    editable.clear();
    for (const auto& message : h_->client->messages) {
      if (message->GetName() == "ClientRenderer.FocusedNodeChanged")
        editable.push_back(message->GetArgumentList()->GetBool(0));
    }
    return editable.size() == 3;
  }));
  ASSERT_TRUE(h_->Settle());
  EXPECT_EQ(editable, (std::vector<bool>{true, false, true}));
}

// A listening socket on an ephemeral loopback port, inheritable as the
// sockets of most libraries are.
int InheritableListener(sockaddr_in& address) {
  // No SOCK_CLOEXEC here: the descriptor has to be one that a started process would inherit unless
  // something prevents it.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int reuse = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  // Clearing the structure leaves the port at 0, which asks the system to choose a free one.
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The order matters: getsockname comes last and writes the chosen port back into the address, so
  // that the caller can bind to the same one later. A failure at any step skips the rest.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

// The application starts itself anew on its server's port once it has
// closed it: no web process may keep the port.
TEST_F(HelperTest, TheWebProcessesHoldNoneOfTheBrowserProcesssDescriptors) {
  sockaddr_in address;
  // Opened before Start, so that it already exists when the web processes are launched and could
  // be passed on to them.
  const int listener = InheritableListener(address);
  ASSERT_GE(listener, 0);
  Start();
  h_->Open();
  // Proves that a web process is up with the helper module loaded. Without a running one, the
  // check below would show nothing.
  EXPECT_EQ(h_->client->Evaluate("typeof Printer"), "function");
  // Closes this process's copy. If a web process held another, the port would still be listening.
  close(listener);
  const int next = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  // The option gets past remains of closed connections, but does not allow a bind to a port on
  // which another socket still listens. A failure below therefore points to a leaked descriptor.
  setsockopt(next, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  EXPECT_EQ(bind(next, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
  close(next);
}

// The performance-test functions ---------------------------------------------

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
  // The order of the checks matters, as typeof gives 'object' for null, dates and arrays alike. A
  // date within a minute of the current time becomes "date now", which keeps the expected text
  // fixed. For example, tag "value3" with PerfTestReturnValue(2) logs "value3 boolean true", and
  // an exception logs the tag, "threw" and its message.
  return "try { var v = " + expression +
         "; var d = v === undefined ? 'undefined' : v === null ? 'null'"
         " : v instanceof Date ? (Math.abs(v - Date.now()) < 60000 ? 'date now' : 'date ' + v)"
         " : Array.isArray(v) ? 'array ' + v.length : typeof v + ' ' + v;"
         " console.log('" +
         tag + " ' + d); } catch (e) { console.log('" + tag + " threw ' + e.message); }";
}

// Every test starts with the local page open and a child frame of the same host in it.
class PerformanceTestTest : public HelperTest {
 protected:
  // Both documents are served before Open. The iframe's relative address resolves against the main
  // page and so leads to the first of them.
  void SetUp() override {
    Start();
    // The global is there for the last test, which checks that it survives.
    h_->Serve("http://127.0.0.1:55239/child.html", "<script>var i = 'kept';</script>");
    h_->Serve(kLocalUrl, "<iframe name=child src='child.html'></iframe>");
    h_->Open();
  }
  // Runs `code` in the frame; the first console line that starts with `tag`
  // and a blank, so each call needs a tag of its own.
  std::string Run(const std::string& code, const std::string& tag, CefRefPtr<CefFrame> frame = nullptr) {
    h_->Run(code, frame);
    // The blank ends the tag: "value1" alone would also match the line of "value10".
    return h_->Console(tag + " ");
  }
};

// Each entry is a pair of name and iteration count, and the line reads "tests 22
// V8NullCreate:10000 V8BoolCreate:10000" and so on. Adding, removing or reordering a test means
// changing the name table and the number here.
TEST_F(PerformanceTestTest, TheTestsAreListedInOrderWithTheirIterations) {
  std::string expected = "tests 22";
  for (const char* name : kTestNames)
    expected += std::string(" ") + name + ":10000";
  EXPECT_EQ(Run("var t = GetPerfTests(); console.log('tests ' + t.length + ' ' + "
                "t.map(function (e) { return e[0] + ':' + e[1]; }).join(' '));",
                "tests"),
            expected);
}

// The filter runs each listed test in the page and keeps the names whose result is not a whole
// number of at least 0. A test may take 0 milliseconds. The expected list is empty, and a failure
// names the tests at fault.
TEST_F(PerformanceTestTest, EveryTestRunsAndReturnsWholeMilliseconds) {
  EXPECT_EQ(Run("var odd = GetPerfTests().filter(function (e) {"
                "  var ms = RunPerfTest(e[0]); return !(Number.isInteger(ms) && ms >= 0); });"
                "console.log('ran [' + odd.join(',') + ']');",
                "ran"),
            "ran []");
}

// There are two stages of refusal. Anything but exactly one string fails as invalid parameters,
// while a single string goes on to the lookup, which is case-sensitive and repeats the unknown
// name in its message.
TEST_F(PerformanceTestTest, RunPerfTestRefusesWhatItDoesNotKnow) {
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

// The number chooses the kind of value returned. 10 is known but throws, 11 and -1 lie outside the
// range and throw another message, while a string, a fraction or a second argument gives undefined
// without an exception. 3 and 4 look the same to a page, which has one number type.
TEST_F(PerformanceTestTest, PerfTestReturnValueGivesEachKind) {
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
  CefRefPtr<CefFrame> child = h_->SubFrame("child");
  ASSERT_TRUE(child);
  // The script must run in the child's own document, where the global is defined, and not in the
  // blank one before it.
  ASSERT_TRUE(RunMainLoopUntil([&] { return child->GetURL() == "http://127.0.0.1:55239/child.html"; }));
  // Assigning to a read-only global is ignored silently in a script that is not strict, so the
  // line goes on to log the types, which must all still be functions.
  EXPECT_EQ(Run("GetPerfTests = 1; RunPerfTest = 2; PerfTestReturnValue = 3; console.log('types ' + "
                "[typeof GetPerfTests, typeof RunPerfTest, typeof PerfTestReturnValue].join(' '));",
                "types", child),
            "types function function function");
  // The child's global must keep its value while the eval test runs its iterations in the same
  // frame.
  EXPECT_EQ(Run("RunPerfTest('V8ContextEval'); console.log('i ' + i);", "i", child), "i kept");
}

}  // namespace
