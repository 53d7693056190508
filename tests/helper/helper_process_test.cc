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
#include "tests/support/peer_browser.h"
#include "tests/support/renderer_peer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using test_support::PeerBrowser;
using test_support::PumpForConsole;
using test_support::PumpUntil;
using test_support::RendererPeer;

constexpr int kBrowser = 1;
// Low halves at or above 2^31, as the engine hands them out.
constexpr int64_t kMainFrame = 0x280000001;
constexpr int64_t kChildFrame = 0x280000002;
const char kLocalUrl[] = "http://127.0.0.1:55239/index.html";

class RecordingHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64_t, const CefString& request, bool persistent,
               CefRefPtr<Callback> callback) override {
    queries.push_back(request.ToString() + (persistent ? " persistent" : ""));
    callbacks.push_back(callback);
    return true;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64_t) override { ++canceled; }

  std::vector<std::string> queries;
  std::vector<CefRefPtr<Callback>> callbacks;
  int canceled = 0;
};

std::string QueryScript(const std::string& tag, const std::string& request, bool persistent) {
  return "var id_" + tag + " = Printer({request: '" + request + "', persistent: " + (persistent ? "true" : "false") +
         ", onSuccess: function (r) { console.log('" + tag + " ok ' + r); }," +
         " onFailure: function (c, m) { console.log('" + tag + " fail ' + c + ' ' + m); }});";
}

class HelperProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    static const char* argv[] = {"tillora"};
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr));
    router_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
    router_->AddHandler(&handler_, false);
  }

  void TearDown() override {
    // A sanitizer's finding in the helper shows as its exit status.
    if (peer_ && expect_clean_exit_) {
      EXPECT_EQ(peer_->Close(), 0);
    }
    peer_.reset();
    CefShutdown();
  }

  void Start() {
    peer_ = RendererPeer::StartHelper(TILLORA_HELPER_PATH);
    ASSERT_TRUE(peer_);
    browser_ = new PeerBrowser(peer_.get(), kBrowser);
    test_support::ConnectRouter(*peer_, browser_, router_);
    peer_->Init();
    browser_->Create();
  }

  void Load(int64_t frame, int64_t parent, const std::string& url, const std::string& html) {
    const size_t loaded = peer_->Received(ipc::kDocumentLoaded).size();
    browser_->Load(frame, parent, url, html);
    ASSERT_TRUE(PumpUntil([&] { return peer_->Received(ipc::kDocumentLoaded).size() > loaded; }));
  }

  void Run(const std::string& code, int64_t frame = kMainFrame) { peer_->ExecuteJavaScript(kBrowser, frame, code); }
  std::string Console(const std::string& prefix) { return PumpForConsole(*peer_, prefix); }

  std::vector<bool> FocusMessages() {
    std::vector<bool> editable;
    for (const ipc::Message& message : peer_->Received(ipc::kProcessMessageToBrowser)) {
      CefRefPtr<CefProcessMessage> decoded = test_support::DecodeProcessMessage(message).second;
      if (decoded && decoded->GetName() == "ClientRenderer.FocusedNodeChanged")
        editable.push_back(decoded->GetArgumentList()->GetBool(0));
    }
    return editable;
  }

  RecordingHandler handler_;
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  std::unique_ptr<RendererPeer> peer_;
  CefRefPtr<PeerBrowser> browser_;
  bool expect_clean_exit_ = true;
};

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
    Load(c.frame, c.parent, c.url, "<p>");
    const std::string tag = "functions " + std::to_string(c.frame) + " ";
    Run("console.log('" + tag +
            "' + [typeof GetHardID, typeof GetHardName, typeof Printer, typeof PrinterCancel].join(' '));",
        c.frame);
    EXPECT_EQ(Console(tag), tag + c.functions) << c.url;
  }
}

TEST_F(HelperProcessTest, HardwareFunctionsAnswerFromTheMachine) {
  test_support::TempDir dir;
  test_support::FakeSysfs sysfs(dir.path());
  sysfs.AddDisk("sda", "ahci", "S1 23 4");
  sysfs.AddDisk("sdb", "ahci", "SECOND");
  sysfs.SetPlatformSerial("C02X");
  sysfs.AddInterface("eth0", 2, "00:1b:63:aa:bb:cc");
  test_support::ScopedEnv root(platform::hardware::kSysfsRootEnvironment, dir.path());
  Start();
  Load(kMainFrame, 0, kLocalUrl,
       "<script>console.log('id ' + GetHardID() + ' ' + GetHardID(1, 'two', {}));"
       "console.log('name ' + GetHardName());"
       "GetHardID = 5; console.log('replaced ' + GetHardID);</script>");
  EXPECT_EQ(Console("id"), "id S1234C02X00-1b-63-aa-bb-cc S1234C02X00-1b-63-aa-bb-cc");
  EXPECT_EQ(Console("name"), "name " + GetHostName());
  EXPECT_EQ(Console("replaced"), "replaced 5");
}

TEST_F(HelperProcessTest, ADiskQueryThatFailsLeavesTheMacAloneAndTheRendererRunning) {
  test_support::TempDir dir;
  test_support::FakeSysfs sysfs(dir.path());
  sysfs.SetPlatformSerial("C02X");
  sysfs.AddInterface("eth0", 2, "00:1b:63:aa:bb:cc");
  test_support::ScopedEnv root(platform::hardware::kSysfsRootEnvironment, dir.path());
  Start();
  Load(kMainFrame, 0, kLocalUrl, "<script>console.log('id [' + GetHardID() + ']');</script>");
  EXPECT_EQ(Console("id"), "id [00-1b-63-aa-bb-cc]");
  Run("console.log('still here')");
  EXPECT_EQ(Console("still"), "still here");
}

TEST_F(HelperProcessTest, QueriesRoundTripThroughTheRouterInBothKinds) {
  Start();
  Load(kMainFrame, 0, kLocalUrl, "<p>");
  Run("Printer({request: 5})");
  Run("try { Printer() } catch (e) { console.log('thrown ' + e.message) }");
  EXPECT_EQ(Console("thrown"), "thrown Invalid arguments; expecting a single object");
  Run(QueryScript("once", "{\"Printer\":1}", false));
  Run(QueryScript("many", "WindowTest.Status", true));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 2; }));
  EXPECT_EQ(handler_.queries, (std::vector<std::string>{"{\"Printer\":1}", "WindowTest.Status persistent"}));
  handler_.callbacks[0]->Success("printed");
  handler_.callbacks[0]->Success("dropped");
  std::thread worker([&] {
    handler_.callbacks[1]->Success("state");
    handler_.callbacks[1]->Success("yes");
  });
  worker.join();
  EXPECT_EQ(Console("once"), "once ok printed");
  EXPECT_EQ(Console("many ok yes"), "many ok yes");
  std::vector<std::string> answers;
  for (const ipc::Message& message : peer_->Received(ipc::kConsoleMessage)) {
    const std::string text = test_support::DecodeConsole(message)->message;
    if (text.find(" ok ") != std::string::npos)
      answers.push_back(text);
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"once ok printed", "many ok state", "many ok yes"}));
}

TEST_F(HelperProcessTest, CancelNavigationAndReleaseEndQueries) {
  Start();
  Load(kMainFrame, 0, kLocalUrl, "<p>");
  Run(QueryScript("a", "one", false));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  Run("console.log('cancel ' + PrinterCancel(id_a));");
  EXPECT_EQ(Console("cancel"), "cancel true");
  ASSERT_TRUE(PumpUntil([&] { return handler_.canceled == 1; }));

  Run(QueryScript("b", "two", false));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 2; }));
  router_->OnBeforeBrowse(browser_, browser_->GetMainFrame());
  EXPECT_EQ(handler_.canceled, 2);

  Run(QueryScript("c", "three", false));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 3; }));
  Load(kMainFrame, 0, "http://127.0.0.1:55239/next.html", "<p>");
  ASSERT_TRUE(PumpUntil([&] { return handler_.canceled == 3; }));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

TEST_F(HelperProcessTest, AForeignFramesQueryFailsAsCanceled) {
  Start();
  Load(kMainFrame, 0, kLocalUrl, "<p>");
  Load(kChildFrame, kMainFrame, "http://other.example/frame.html", "<p>");
  Run(QueryScript("f", "WindowTest.Close", false), kChildFrame);
  EXPECT_EQ(Console("f fail"), "f fail -1 The query has been canceled");
  EXPECT_TRUE(handler_.queries.empty());
}

TEST_F(HelperProcessTest, KillingTheHelperEndsItsQueries) {
  Start();
  Load(kMainFrame, 0, kLocalUrl, "<p>");
  Run(QueryScript("k", "pending", true));
  ASSERT_TRUE(PumpUntil([&] { return handler_.callbacks.size() == 1; }));
  expect_clean_exit_ = false;
  peer_->KillHelper();
  ASSERT_TRUE(PumpUntil([&] { return handler_.canceled == 1; }));
  handler_.callbacks[0]->Success("after the crash");
  platform::RunLoop::Main()->RunOnce(std::chrono::milliseconds(20));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

TEST_F(HelperProcessTest, OnlyChangesOfEditableFocusAreReported) {
  Start();
  Load(kMainFrame, 0, kLocalUrl, "<input id=a><input id=b type=password><button id=ok>OK</button>");
  for (const char* id : {"ok", "a", "b", "ok", ""})
    peer_->FocusElement(kBrowser, kMainFrame, id);
  ASSERT_TRUE(peer_->Flush(kBrowser, kMainFrame));
  EXPECT_EQ(FocusMessages(), (std::vector<bool>{true, false}));
}

int ExitCodeOf(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid;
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
