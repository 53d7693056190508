#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_request_context.h"
#include "include/cef_resource_handler.h"
#include "include/test/cef_framework_testing.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/ipc/value_serialization.h"
#include "tests/platform/engine/scripted_renderer.h"
#include "tests/support/http_fixture.h"
#include "tests/support/string_resource_handler.h"
#include "tests/support/wait_until.h"

namespace {

using test_support::HttpFixture;
using test_support::RunMainLoopUntil;

// Takes a request and never answers it.
class HangingResourceHandler : public CefResourceHandler {
 public:
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) override { return true; }
  void GetResponseHeaders(CefRefPtr<CefResponse>, int64_t&, CefString&) override {}
  bool ReadResponse(void*, int, int& read, CefRefPtr<CefCallback>) override {
    read = 0;
    return false;
  }
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(HangingResourceHandler);
};

// Records every callback the engine makes, in order.
class RecordingClient : public CefClient,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefDisplayHandler,
                        public CefRequestHandler,
                        public CefJSDialogHandler {
 public:
  std::vector<std::string> events;
  CefRefPtr<CefBrowser> browser;
  bool closed = false;
  bool cancel_popups = true;
  CefRefPtr<CefResourceHandler> resource_handler;
  // Requests whose URL holds this text are never answered.
  std::string hang_on;
  CefRefPtr<CefResponseFilter> filter;
  std::vector<std::string> messages;

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> b) override {
    browser = b;
    events.push_back("created");
  }
  bool DoClose(CefRefPtr<CefBrowser>) override {
    events.push_back("do close");
    return false;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    events.push_back("closed");
    closed = true;
  }
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& url, const CefString&,
                     cef_window_open_disposition_t, bool, const CefPopupFeatures&, CefWindowInfo&,
                     CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) override {
    events.push_back("popup " + url.ToString());
    return cancel_popups;
  }
  void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool is_loading, bool, bool) override {
    events.push_back(is_loading ? "loading" : "idle");
  }
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_transition_type_t) override {
    events.push_back(std::string(frame->IsMain() ? "main" : "sub") + " start");
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) override {
    events.push_back(std::string(frame->IsMain() ? "main" : "sub") + " end " + std::to_string(status));
  }
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode code, const CefString&,
                   const CefString&) override {
    events.push_back("error " + std::to_string(code));
  }
  void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url) override {
    if (frame->IsMain())
      events.push_back("address " + url.ToString());
  }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override {
    events.push_back("title " + title.ToString());
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message, const CefString&, int line) override {
    events.push_back("console " + message.ToString() + ":" + std::to_string(line));
    return true;
  }
  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, cef_jsdialog_type_t type, const CefString& text,
                  const CefString&, CefRefPtr<CefJSDialogCallback>, bool&) override {
    events.push_back("dialog " + std::to_string(type) + " " + text.ToString());
    return true;  // and drops the callback: the dialog ends cancelled
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest> request) override {
    if (!hang_on.empty() && request->GetURL().ToString().find(hang_on) != std::string::npos)
      return new HangingResourceHandler();
    return resource_handler;
  }
  CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                         CefRefPtr<CefRequest>, CefRefPtr<CefResponse>) override {
    return filter;
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t) override {
    events.push_back("renderer gone");
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId, CefRefPtr<CefProcessMessage> m) override {
    messages.push_back(m->GetName().ToString());
    return true;
  }

  IMPLEMENT_REFCOUNTING(RecordingClient);
};


// Upper-cases the text between tags.
class UpperCaseFilter : public CefResponseFilter {
 public:
  bool InitFilter() override { return true; }
  cef_response_filter_status_t Filter(void* in, size_t in_size, size_t& in_read, void* out, size_t out_size,
                                      size_t& written) override {
    const size_t n = std::min(in_size, out_size);
    for (size_t i = 0; i < n; ++i) {
      const char c = static_cast<char*>(in)[i];
      in_tag_ = c == '<' ? true : c == '>' ? false : in_tag_;
      static_cast<char*>(out)[i] = in_tag_ ? c : static_cast<char>(toupper(c));
    }
    in_read = written = n;
    return in_size == 0 ? RESPONSE_FILTER_DONE : RESPONSE_FILTER_NEED_MORE_DATA;
  }

 private:
  bool in_tag_ = false;
  IMPLEMENT_REFCOUNTING(UpperCaseFilter);
};

class StringSchemeFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest> request) override {
    return new test_support::StringResourceHandler("<title>scheme</title>" + request->GetURL().ToString());
  }
  IMPLEMENT_REFCOUNTING(StringSchemeFactory);
};

class EngineTest : public testing::Test {
 protected:
  void SetUp() override {
    static const char* argv[] = {"engine_tests"};
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr));
  }
  void TearDown() override {
    CefClearSchemeHandlerFactories();
    CefShutdown();
  }

  CefRefPtr<CefBrowser> Open(const std::string& url) {
    CefBrowserHost::CreateBrowser(CefWindowInfo(), client_, url, CefBrowserSettings(), nullptr);
    EXPECT_TRUE(RunMainLoopUntil([&] { return client_->browser != nullptr; }));
    return client_->browser;
  }
  bool WaitForEvent(const std::string& event) {
    return RunMainLoopUntil([&] {
      return std::find(client_->events.begin(), client_->events.end(), event) != client_->events.end();
    });
  }

  engine_test::ScriptedRenderer renderer_;
  CefRefPtr<RecordingClient> client_ = new RecordingClient();
  HttpFixture http_;
};

using Events = std::vector<std::string>;

TEST_F(EngineTest, AGoodLoadRunsTheCallbacksInOrder) {
  http_.Set("/index.html", {200, "text/html", "<html><title>Till</title></html>"});
  Open(http_.Url("/index.html"));
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_EQ(client_->events, (Events{"created", "loading", "address " + http_.Url("/index.html"), "main start",
                                     "title Till", "main end 200", "idle"}));
  EXPECT_EQ(client_->browser->GetMainFrame()->GetURL().ToString(), http_.Url("/index.html"));
  EXPECT_GE(client_->browser->GetIdentifier(), 1);
}

TEST_F(EngineTest, NotFoundIsALoadAndARefusedConnectionAnError) {
  Open(http_.Url("/missing"));
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_EQ(client_->events.back(), "idle");
  EXPECT_NE(std::find(client_->events.begin(), client_->events.end(), "main end 404"), client_->events.end());

  client_->events.clear();
  int closed_port;
  {
    HttpFixture gone;
    closed_port = gone.port();
  }
  client_->browser->GetMainFrame()->LoadURL("http://127.0.0.1:" + std::to_string(closed_port) + "/");
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_EQ(client_->events, (Events{"loading", "error -102", "idle"}));
}

TEST_F(EngineTest, SchemeAndResourceHandlersAnswerInPlaceOfTheNetwork) {
  CefRegisterSchemeHandlerFactory("client", "tests", new StringSchemeFactory());
  Open("client://tests/handler.html");
  ASSERT_TRUE(WaitForEvent("main end 200"));
  EXPECT_NE(std::find(client_->events.begin(), client_->events.end(), "title scheme"), client_->events.end());

  client_->events.clear();
  client_->resource_handler = new test_support::StringResourceHandler("<title>from handler</title>");
  client_->filter = new UpperCaseFilter();
  client_->browser->GetMainFrame()->LoadURL(http_.Url("/never-fetched"));
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_NE(std::find(client_->events.begin(), client_->events.end(), "title FROM HANDLER"), client_->events.end());
  EXPECT_TRUE(http_.Requests().empty());
}

TEST_F(EngineTest, UnknownSchemesAndMissingFilesFail) {
  Open("nosuch://thing");
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_EQ(client_->events, (Events{"created", "loading", "error -302", "idle"}));
  client_->events.clear();
  client_->browser->GetMainFrame()->LoadURL("file:///nonexistent/error.html");
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_EQ(client_->events, (Events{"loading", "error -6", "idle"}));
}

TEST_F(EngineTest, ANewerNavigationAbortsTheOlderOne) {
  client_->resource_handler = new test_support::StringResourceHandler("<p>x</p>");
  client_->hang_on = "first";
  CefRefPtr<CefBrowser> browser = Open("http://a.test/first");
  browser->GetMainFrame()->LoadURL("http://a.test/second");
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_NE(std::find(client_->events.begin(), client_->events.end(), "error -3"), client_->events.end());
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), "http://a.test/second");
}

TEST_F(EngineTest, SubframesGetFramesOfTheirOwnWithWideIdentifiers) {
  http_.Set("/child.html", {200, "text/html", "<p>child</p>"});
  http_.Set("/parent.html", {200, "text/html", "<iframe src=\"" + http_.Url("/child.html") + "\"></iframe>"});
  CefRefPtr<CefBrowser> browser = Open(http_.Url("/parent.html"));
  ASSERT_TRUE(WaitForEvent("sub end 200"));
  std::vector<int64_t> ids;
  browser->GetFrameIdentifiers(ids);
  ASSERT_EQ(ids.size(), 2u);
  for (int64_t id : ids) {
    EXPECT_GE(static_cast<uint32_t>(id), 0x80000000u) << "low half";
    EXPECT_EQ(browser->GetFrame(id)->GetIdentifier(), id);
  }
  CefRefPtr<CefFrame> child = browser->GetFrame(ids[0] == browser->GetMainFrame()->GetIdentifier() ? ids[1] : ids[0]);
  EXPECT_FALSE(child->IsMain());
  EXPECT_EQ(child->GetURL().ToString(), http_.Url("/child.html"));
  EXPECT_EQ(child->GetParent()->GetIdentifier(), browser->GetMainFrame()->GetIdentifier());
}

TEST_F(EngineTest, PageEventsReachTheirHandlers) {
  http_.Set("/", {200, "text/html", "<p>page</p>"});
  CefRefPtr<CefBrowser> browser = Open(http_.Url("/"));
  ASSERT_TRUE(WaitForEvent("idle"));
  const int id = browser->GetIdentifier();
  const int64_t frame = browser->GetMainFrame()->GetIdentifier();
  renderer_.Send(ipc::MessageWriter(ipc::kConsoleMessage).Int32(id).Int64(frame).Int32(2).String("hi").String("s").Int32(7).Take());
  renderer_.Send(ipc::MessageWriter(ipc::kRunDialog).Int32(5).Int32(id).Int64(frame).Int32(JSDIALOGTYPE_CONFIRM).String("sure?").String("").String(http_.Url("/")).Take());
  renderer_.Send(ipc::MessageWriter(ipc::kOpenPopup).Int32(id).Int64(frame).String("http://elsewhere/").String("_blank").Take());
  ipc::MessageWriter process_message(ipc::kProcessMessageToBrowser);
  process_message.Int32(id).Int64(frame);
  ipc::WriteProcessMessage(process_message, CefProcessMessage::Create("ClientRenderer.FocusedNodeChanged"));
  renderer_.Send(process_message.Take());

  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->messages.size() == 1; }));
  ASSERT_TRUE(RunMainLoopUntil([&] { return renderer_.Received(ipc::kDialogResult).size() == 1; }));
  EXPECT_NE(std::find(client_->events.begin(), client_->events.end(), "console hi:7"), client_->events.end());
  EXPECT_NE(std::find(client_->events.begin(), client_->events.end(), "dialog 1 sure?"), client_->events.end());
  EXPECT_NE(std::find(client_->events.begin(), client_->events.end(), "popup http://elsewhere/"), client_->events.end());
  const ipc::Message result = renderer_.Received(ipc::kDialogResult)[0];
  ipc::MessageReader reader(result);
  int32_t request_id = 0;
  bool success = true;
  ASSERT_TRUE(reader.Int32(request_id) && reader.Bool(success));
  EXPECT_EQ(request_id, 5);
  EXPECT_FALSE(success) << "a dropped dialog callback ends the dialog cancelled";
  EXPECT_EQ(cef_testing::LiveBrowserCount(), 1u) << "the cancelled popup made no browser";
}

TEST_F(EngineTest, ScriptsFromAnyThreadReachTheRendererInOrder) {
  http_.Set("/", {200, "text/html", "<p>page</p>"});
  CefRefPtr<CefBrowser> browser = Open(http_.Url("/"));
  ASSERT_TRUE(WaitForEvent("idle"));
  std::thread worker([browser] {
    for (int i = 0; i < 20; ++i)
      browser->GetMainFrame()->ExecuteJavaScript("step(" + std::to_string(i) + ");", "", 0);
  });
  worker.join();
  ASSERT_TRUE(RunMainLoopUntil([&] { return renderer_.Received(ipc::kExecuteJavaScript).size() == 20; }));
  const auto scripts = renderer_.Received(ipc::kExecuteJavaScript);
  for (int i = 0; i < 20; ++i) {
    ipc::MessageReader reader(scripts[i]);
    int32_t id;
    int64_t frame;
    std::string code;
    ASSERT_TRUE(reader.Int32(id) && reader.Int64(frame) && reader.String(code));
    EXPECT_EQ(code, "step(" + std::to_string(i) + ");");
  }
}

TEST_F(EngineTest, ARendererCrashIsReportedAndCloseEndsTheBrowser) {
  http_.Set("/", {200, "text/html", "<p>page</p>"});
  CefRefPtr<CefBrowser> browser = Open(http_.Url("/"));
  ASSERT_TRUE(WaitForEvent("idle"));
  renderer_.Crash();
  ASSERT_TRUE(WaitForEvent("renderer gone"));
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), http_.Url("/"));

  client_->events.clear();
  browser->GetMainFrame()->LoadURL(http_.Url("/"));  // a new renderer starts
  ASSERT_TRUE(WaitForEvent("idle"));
  EXPECT_NE(std::find(client_->events.begin(), client_->events.end(), "main end 200"), client_->events.end());

  browser->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->closed; }));
  EXPECT_EQ(client_->events.back(), "closed");
  EXPECT_EQ(*(client_->events.end() - 2), "do close");
  EXPECT_FALSE(browser->GetMainFrame());
}

}  // namespace
