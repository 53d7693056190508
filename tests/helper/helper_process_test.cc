// The helper executable as the engine starts it: a renderer process with the
// system's render delegate, driven over its socket by a browser side that
// has the real browser-side router.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "include/cef_app.h"
#include "include/wrapper/cef_message_router.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/hardware/registry.h"
#include "platform/runloop/run_loop.h"
#include "shell/system_util.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/renderer_peer.h"
#include "tests/support/router_harness.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

// Runs the helper executable behind a RendererPeer and plays the browser side to it. A test calls
// Start, loads HTML into frames by number, runs scripts there and reads what they log to the
// console. Queries made by a page arrive in h_.handler, whose lists the tests wait on by running
// the main loop, and are answered through the stored callbacks. TearDown closes the peer and
// checks the exit status. The last test does without the peer and spawns the executable with bare
// arguments for its exit codes.
extern char** environ;

namespace {

using test_support::kLocalUrl;
using test_support::QueryScript;
using test_support::RendererPeer;
using test_support::RunMainLoopUntil;

constexpr int kBrowser = test_support::kRouterBrowser;
constexpr int64_t kMainFrame = test_support::kRouterMainFrame;
constexpr int64_t kChildFrame = test_support::kRouterChildFrame;

class HelperProcessTest : public testing::Test {
 protected:
  // The peer is null when a test never got through Start, and a test that kills the helper clears
  // the flag, as no clean status can be expected then.
  void TearDown() override {
    // A sanitizer's finding in the helper shows as its exit status.
    if (h_.peer && expect_clean_exit_) {
      EXPECT_EQ(h_.peer->Close(), 0);
    }
  }

  // Tests that set environment variables for the helper do so before this call. The peer is
  // checked before it is moved into the harness, which drives it from then on.
  void Start() {
    std::unique_ptr<RendererPeer> peer = RendererPeer::StartHelper(TILLORA_HELPER_PATH);
    ASSERT_TRUE(peer);
    h_.Start(std::move(peer));
  }

  // Gives one entry for each focus report received so far, in the order of arrival: the message's
  // first argument, true when the focus is on an editable element. Process messages with other
  // names are skipped. Call Flush first, or reports still on their way are missed.
  std::vector<bool> FocusMessages() {
    std::vector<bool> editable;
    for (const ipc::Message& message : h_.peer->Received(ipc::kProcessMessageToBrowser)) {
      CefRefPtr<CefProcessMessage> decoded = test_support::DecodeProcessMessage(message).second;
      if (decoded && decoded->GetName() == "ClientRenderer.FocusedNodeChanged")
        editable.push_back(decoded->GetArgumentList()->GetBool(0));
    }
    return editable;
  }

  test_support::RouterHarness h_;
  // Cleared by a test before it ends the helper by force.
  bool expect_clean_exit_ = true;
};

// The main page and the child from "tests" count as local and get all four functions. The frame
// from the other host gets only Printer and PrinterCancel, although its parent is a local page.
TEST_F(HelperProcessTest, LocalPagesAndTheirFramesGetAllFourFunctionsOthersOnlyTheRouters) {
  Start();
  const struct {
    int64_t frame, parent;
    const char* url;
    const char* functions;
  } cases[] = {
      {kMainFrame, 0, kLocalUrl, "function function function function"},
      {kChildFrame, kMainFrame, "http://tests/child.html", "function function function function"},
      {kChildFrame + 1, kMainFrame, "http://other.example/ad.html", "undefined undefined function function"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(h_.Load(c.frame, c.parent, c.url, "<p>"));
    // The frame number makes the tag unique, so the lookup cannot pick up the line that another
    // frame logged.
    const std::string tag = "functions " + std::to_string(c.frame) + " ";
    h_.Run("console.log('" + tag +
               "' + [typeof GetHardID, typeof GetHardName, typeof Printer, typeof PrinterCancel].join(' '));",
           c.frame);
    EXPECT_EQ(h_.Console(tag), tag + c.functions) << c.url;
  }
}

// The expected id joins three parts: the serial of the first disk without its blanks (S1234), the
// platform serial (C02X) and the interface address with dashes for colons. The second disk adds
// nothing, and arguments to GetHardID change nothing.
TEST_F(HelperProcessTest, HardwareFunctionsAnswerFromTheMachine) {
  test_support::TempDir dir;
  test_support::FakeSysfs sysfs(dir.path());
  sysfs.AddDisk("sda", "ahci", "S1 23 4");
  sysfs.AddDisk("sdb", "ahci", "SECOND");
  sysfs.SetPlatformSerial("C02X");
  sysfs.AddInterface("eth0", 2, "00:1b:63:aa:bb:cc");
  test_support::ScopedEnv root(platform::hardware::kSysfsRootEnvironment, dir.path());
  Start();
  // The script is part of the page, so the functions have to exist before the document's first
  // script runs. The last line shows that a page may overwrite GetHardID.
  ASSERT_TRUE(h_.Load(kMainFrame, 0, kLocalUrl,
                      "<script>console.log('id ' + GetHardID() + ' ' + GetHardID(1, 'two', {}));"
                      "console.log('name ' + GetHardName());"
                      "GetHardID = 5; console.log('replaced ' + GetHardID);</script>"));
  EXPECT_EQ(h_.Console("id"), "id S1234C02X00-1b-63-aa-bb-cc S1234C02X00-1b-63-aa-bb-cc");
  EXPECT_EQ(h_.Console("name"), "name " + GetHostName());
  EXPECT_EQ(h_.Console("replaced"), "replaced 5");
}

// With no disk in the tree the platform serial drops out of the id too, although it is set, and
// only the interface address is left.
TEST_F(HelperProcessTest, ADiskQueryThatFailsLeavesTheMacAloneAndTheRendererRunning) {
  test_support::TempDir dir;
  test_support::FakeSysfs sysfs(dir.path());
  sysfs.SetPlatformSerial("C02X");
  sysfs.AddInterface("eth0", 2, "00:1b:63:aa:bb:cc");
  test_support::ScopedEnv root(platform::hardware::kSysfsRootEnvironment, dir.path());
  Start();
  ASSERT_TRUE(h_.Load(kMainFrame, 0, kLocalUrl, "<script>console.log('id [' + GetHardID() + ']');</script>"));
  EXPECT_EQ(h_.Console("id"), "id [00-1b-63-aa-bb-cc]");
  // A second script proves that the page still runs code after the failed disk query.
  h_.Run("console.log('still here')");
  EXPECT_EQ(h_.Console("still"), "still here");
}

TEST_F(HelperProcessTest, QueriesRoundTripThroughTheRouterInBothKinds) {
  Start();
  ASSERT_TRUE(h_.Load(kMainFrame, 0, kLocalUrl, "<p>"));
  // Without an argument Printer throws into the page, so this call adds nothing to the handler's
  // queries checked below.
  h_.Run("try { Printer() } catch (e) { console.log('thrown ' + e.message) }");
  EXPECT_EQ(h_.Console("thrown"), "thrown Invalid arguments; expecting a single object");
  h_.Run(QueryScript("once", "{\"Printer\":1}", false));
  h_.Run(QueryScript("many", "WindowTest.Status", true));
  // Both queries must have arrived before the callbacks are used by index: 0 is the single query,
  // 1 the persistent one.
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 2; }));
  EXPECT_EQ(h_.handler.queries, (std::vector<std::string>{"{\"Printer\":1}", "WindowTest.Status persistent"}));
  h_.handler.callbacks[0]->Success("printed");
  // A query that is not persistent takes one answer. This second one must not reach the page,
  // which the single "once ok" line below confirms.
  h_.handler.callbacks[0]->Success("dropped");
  // Answers may come from a thread other than the main one, and a persistent query takes several
  // and keeps their order.
  std::thread worker([&] {
    h_.handler.callbacks[1]->Success("state");
    h_.handler.callbacks[1]->Success("yes");
  });
  worker.join();
  // Waits for the answer sent last, so that the lists compared next already hold the earlier ones.
  EXPECT_EQ(h_.Console("many ok yes"), "many ok yes");
  EXPECT_EQ(h_.ConsoleTexts("once ok"), std::vector<std::string>{"once ok printed"});
  EXPECT_EQ(h_.ConsoleTexts("many ok"), (std::vector<std::string>{"many ok state", "many ok yes"}));
}

// Ends three queries in three ways, each adding one entry to the canceled list: by the page's own
// call, by the router's notice of a navigation, and by loading another document.
TEST_F(HelperProcessTest, CancelNavigationAndReleaseEndQueries) {
  Start();
  ASSERT_TRUE(h_.Load(kMainFrame, 0, kLocalUrl, "<p>"));
  h_.Run(QueryScript("a", "one", false));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  // The query script leaves its id in a global named after the tag, here id_a. The page gets true
  // at once, while the handler's notice is waited for separately.
  h_.Run("console.log('cancel ' + PrinterCancel(id_a));");
  EXPECT_EQ(h_.Console("cancel"), "cancel true");
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.canceled.size() == 1; }));

  h_.Run(QueryScript("b", "two", false));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 2; }));
  // This cancels within the call, so the count is checked without running the loop.
  h_.router->OnBeforeBrowse(h_.browser, h_.browser->GetMainFrame());
  EXPECT_EQ(h_.handler.canceled.size(), 2u);

  h_.Run(QueryScript("c", "three", false));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 3; }));
  ASSERT_TRUE(h_.Load(kMainFrame, 0, "http://127.0.0.1:55239/next.html", "<p>"));
  // The test makes no OnBeforeBrowse call for this load, and the cancellation arrives through the
  // main loop.
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.canceled.size() == 3; }));
  // Null for both arguments counts the pending queries of every browser and handler.
  EXPECT_EQ(h_.router->GetPendingCount(nullptr, nullptr), 0);
}

// The frame does have Printer, but its query is refused before the handler sees it. The page gets
// the failure callback with code -1, the same as for a canceled query.
TEST_F(HelperProcessTest, AForeignFramesQueryFailsAsCanceled) {
  Start();
  ASSERT_TRUE(h_.Load(kMainFrame, 0, kLocalUrl, "<p>"));
  ASSERT_TRUE(h_.Load(kChildFrame, kMainFrame, "http://other.example/frame.html", "<p>"));
  h_.Run(QueryScript("f", "WindowTest.Close", false), kChildFrame);
  EXPECT_EQ(h_.Console("f fail"), "f fail -1 The query has been canceled");
  EXPECT_TRUE(h_.handler.queries.empty());
}

TEST_F(HelperProcessTest, KillingTheHelperEndsItsQueries) {
  Start();
  ASSERT_TRUE(h_.Load(kMainFrame, 0, kLocalUrl, "<p>"));
  h_.Run(QueryScript("k", "pending", true));
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.callbacks.size() == 1; }));
  // Set before the kill, because TearDown also runs when an assertion below ends the test early.
  expect_clean_exit_ = false;
  h_.peer->KillHelper();
  ASSERT_TRUE(RunMainLoopUntil([&] { return h_.handler.canceled.size() == 1; }));
  // The callback outlives its query. Answering it now must do no harm and must not bring the query
  // back.
  h_.handler.callbacks[0]->Success("after the crash");
  // Gives the loop a turn for whatever the late answer may have posted before the count is read.
  platform::RunLoop::Main()->RunOnce(std::chrono::milliseconds(20));
  EXPECT_EQ(h_.router->GetPendingCount(nullptr, nullptr), 0);
}

// Five focus changes give two reports. The button is not editable and reports nothing, "a" reports
// true, "b" is editable as well and stays silent, the button then reports false, and the last step
// changes nothing.
TEST_F(HelperProcessTest, OnlyChangesOfEditableFocusAreReported) {
  Start();
  ASSERT_TRUE(h_.Load(kMainFrame, 0, kLocalUrl, "<input id=a><input id=b type=password><button id=ok>OK</button>"));
  for (const char* id : {"ok", "a", "b", "ok", ""})
    h_.peer->FocusElement(kBrowser, kMainFrame, id);
  ASSERT_TRUE(h_.peer->Flush(kBrowser, kMainFrame));
  EXPECT_EQ(FocusMessages(), (std::vector<bool>{true, false}));
}

// Runs the helper to its end and returns its exit status. The two failure values lie outside 0 to
// 255, so they cannot be mistaken for a status: -100 when the spawn fails, -200 when the process
// ends other than by exiting, such as by a signal.
int ExitCodeOf(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid;
  // The executable comes from the path, so the first argument is free to be just the name the
  // helper sees.
  if (posix_spawn(&pid, TILLORA_HELPER_PATH, nullptr, nullptr, argv.data(), environ) != 0)
    return -100;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -200;
}

TEST(HelperStartTest, OtherProcessKindsEndAtOnceAndNoKindIsTheBrowsersAnswer) {
  EXPECT_EQ(ExitCodeOf({"tillora Helper", "--type=gpu-process"}), 0);
  EXPECT_EQ(ExitCodeOf({"tillora Helper", "--type=utility"}), 0);
  // CefExecuteProcess's -1 for the browser process, as an exit status.
  EXPECT_EQ(ExitCodeOf({"tillora Helper"}), 255);
  EXPECT_EQ(ExitCodeOf({"tillora Helper", "--type=renderer"}), 1);
}

}  // namespace
