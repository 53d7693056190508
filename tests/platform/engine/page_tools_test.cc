// What a browser's host does for its page beyond loading it: developer
// tools, printing, files chosen and downloaded, find. Real pages in windows
// of their own.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/support/engine_scope.h"
#include "include/test/cef_framework_testing.h"
#include "tests/support/http_fixture.h"
#include "tests/support/print_dialog.h"
#include "tests/support/recording_client.h"
#include "tests/support/run_tool.h"
#include "tests/support/screen_views.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_input.h"

namespace {

using test_support::RunMainLoopUntil;

// Fixture for tests that open a real page in a window and then drive the browser's host. Page
// content comes from the fixture's own HTTP server, and what the browser reports is read back as
// event lines in the client.
class PageToolsTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without an engine.
  void SetUp() override { ASSERT_TRUE(engine_.initialized()); }

  // Serves `html` at "/" and returns once the page is idle, so callers can act on it at once. A
  // timeout is recorded as a failure but the browser is still returned. Each call replaces what
  // "/" serves.
  CefRefPtr<CefBrowser> OpenPage(const std::string& html) {
    http_.Set("/", {200, "text/html", html});
    CefRefPtr<CefBrowser> browser = client_->OpenIn(views_.WindowInfo(), http_.Url("/"));
    EXPECT_TRUE(client_->WaitFor("idle"));
    return browser;
  }

  // Members are built in this order and destroyed in reverse, so the engine exists before the
  // windows, server and client and outlasts them.
  test_support::EngineScope engine_;
  test_support::ScreenViews views_;
  test_support::HttpFixture http_;
  test_support::TempDir dir_;
  CefRefPtr<test_support::RecordingClient> client_ = new test_support::RecordingClient();
};

TEST_F(PageToolsTest, DeveloperToolsOpenInTheWindowGivenAndAreReusedUntilClosed) {
  CefRefPtr<CefBrowser> browser = OpenPage("<title>inspected</title>");
  CefRefPtr<test_support::RecordingClient> tools = new test_support::RecordingClient();
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  EXPECT_FALSE(host->HasDevTools());
  host->ShowDevTools(views_.WindowInfo(), tools, CefBrowserSettings(), CefPoint());
  // Waits for the inspector's own page to load, not just for its browser to exist, since the
  // checks below look at what the window holds.
  ASSERT_TRUE(tools->WaitFor("main end 200"));
  ASSERT_EQ(tools->browsers.size(), 1u);
  EXPECT_TRUE(host->HasDevTools());
  // The inspector's page shows in the window the client gave.
  GtkWidget* window = views_.WindowOf(tools->browser()->GetHost()->GetWindowHandle());
  ASSERT_TRUE(window);
  EXPECT_TRUE(gtk_widget_get_visible(window));
  EXPECT_TRUE(gtk_bin_get_child(GTK_BIN(window)));
  // The tools are a separate browser with its own id; "closed <id>" below relies on that to tell
  // the two apart.
  EXPECT_NE(tools->browser()->GetIdentifier(), browser->GetIdentifier());

  // Asked again, the open ones answer; the new client hears nothing.
  CefRefPtr<test_support::RecordingClient> unused = new test_support::RecordingClient();
  host->ShowDevTools(CefWindowInfo(), unused, CefBrowserSettings(), CefPoint());
  // The condition never holds, so the loop runs for the full 200 ms and a wrongly sent event has
  // time to arrive before the client is found silent.
  RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(unused->events.empty());
  EXPECT_EQ(tools->browsers.size(), 1u);

  host->CloseDevTools();
  // Closing is asynchronous, so HasDevTools and the window lookup are checked only after the
  // event.
  ASSERT_TRUE(tools->WaitFor("closed " + std::to_string(tools->browser()->GetIdentifier())));
  EXPECT_FALSE(host->HasDevTools());
  EXPECT_FALSE(views_.WindowOf(tools->browser()->GetHost()->GetWindowHandle()));

  // They close with their browser too.
  CefRefPtr<test_support::RecordingClient> again = new test_support::RecordingClient();
  host->ShowDevTools(views_.WindowInfo(), again, CefBrowserSettings(), CefPoint());
  // Waits only for creation, so the inspected browser may close while its tools are still loading.
  ASSERT_TRUE(again->WaitFor("created"));
  host->CloseBrowser(true);
  EXPECT_TRUE(again->WaitFor("closed " + std::to_string(again->browser()->GetIdentifier())));
}

TEST_F(PageToolsTest, PrintShowsTheDialogOfTheBrowsersWindowAndPrintsAsAnswered) {
  CefRefPtr<CefBrowser> browser = OpenPage("<meta charset=utf-8><title>Receipt</title><p>商户合计 Total 12,50</p>");
  GtkWidget* window = views_.WindowOf(browser->GetHost()->GetWindowHandle());
  // Earlier print records are dropped so that the list compared below holds this test's request
  // alone.
  cef_testing::ResetRecords();
  {
    // The block ends this answer before the next one is made, so the two do not compete for the
    // second dialog.
    test_support::PrintDialogAnswer cancel("");
    browser->GetHost()->Print();
    ASSERT_TRUE(RunMainLoopUntil([&] { return cancel.answered(); }));
    EXPECT_EQ(GTK_WIDGET(cancel.parent()), window);
  }
  // The request counts once and under the browser's id, although the dialog was dismissed.
  EXPECT_EQ(cef_testing::PrintRequests(), std::vector<int>{browser->GetIdentifier()});

  test_support::PrintDialogAnswer to_file(dir_.Child("printed.pdf"));
  browser->GetHost()->Print();
  std::string text;
  // An answered dialog does not mean a finished file, so the text is extracted again on each pass
  // until the whole line is found. The tool runs only after the answer, and the last text read is
  // shown on failure.
  EXPECT_TRUE(RunMainLoopUntil([&] {
    return to_file.answered() && test_support::RunTool({"pdftotext", dir_.Child("printed.pdf"), "-"}, &text) &&
           text.find("商户合计 Total 12,50") != std::string::npos;
  })) << text;
}

TEST_F(PageToolsTest, AFileInputGetsTheFilesTheDesktopsDialogChooses) {
  // The input covers 300 by 60 pixels from the page's corner, so a click at 40, 30 lands well
  // inside it.
  CefRefPtr<CefBrowser> browser = OpenPage(
      "<body style='margin:0'><input id=files type=file multiple accept='.txt,text/csv' "
      "style='position:absolute;left:0;top:0;width:300px;height:60px'></body>");
  // The contents are 1 and 3 bytes long, which gives the "a.txt:1,b.csv:3" expected from the page.
  test_support::WriteFile(dir_.Child("a.txt"), "a");
  test_support::WriteFile(dir_.Child("b.csv"), "b,c");
  std::vector<cef_engine::FileDialogRequest> asked;
  std::vector<std::string> answer = {dir_.Child("a.txt"), dir_.Child("b.csv")};
  // Stands in for the desktop's dialog and answers before it returns. It captures `answer` by
  // reference, so changing that vector later changes what the next dialog chooses.
  views_.run_file_dialog = [&](const cef_engine::FileDialogRequest& request,
                               std::function<void(const cef_engine::FileDialogAnswer&)> done) {
    asked.push_back(request);
    cef_engine::FileDialogAnswer chosen;
    chosen.paths = answer;
    done(chosen);
  };
  GtkWidget* web_view = gtk_bin_get_child(GTK_BIN(views_.WindowOf(browser->GetHost()->GetWindowHandle())));
  ASSERT_TRUE(views_.WaitForFocus(browser->GetHost()->GetWindowHandle()));
  // Only a person's click opens a file input. On a busy machine the first
  // click can come before the page has laid the input out; a person clicks
  // again.
  for (int click = 0; click < 3 && asked.empty(); ++click) {
    ASSERT_TRUE(test_support::ClickInWidget(web_view, 40, 30));
    // Returns as soon as a dialog is asked for; otherwise each click gets five seconds before the
    // next try.
    RunMainLoopUntil([&] { return !asked.empty(); }, std::chrono::seconds(5));
  }
  // The page sees the chosen files some time after the dialog's answer, so the script is repeated
  // until both are listed.
  ASSERT_TRUE(RunMainLoopUntil([&] {
    return client_->Evaluate("Array.from(files.files).map(f => f.name + ':' + f.size).join()") == "a.txt:1,b.csv:3";
  }));
  // Exactly one request also shows that a repeated click did not open a second dialog.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, cef_engine::FileDialogRequest::Kind::kOpenMultiple);
  EXPECT_NE(std::find(asked[0].accept_filters.begin(), asked[0].accept_filters.end(), "text/csv"),
            asked[0].accept_filters.end());

  // Dismissed, the dialog leaves the input as it was.
  answer.clear();
  // The handler turns the page's cancel event into a title change the client can wait for. The
  // comma expression makes the script's result a plain 1 instead of the function.
  client_->Evaluate("(files.oncancel = () => document.title = 'cancelled', 1)");
  ASSERT_TRUE(test_support::ClickInWidget(web_view, 40, 30));
  ASSERT_TRUE(client_->WaitFor("title cancelled"));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(client_->Evaluate("files.files.length"), "2");
}

// Records downloads as event lines next to those of its base, so tests wait for them with the same
// WaitFor. The fields below decide how OnBeforeDownload answers, and tests change them between
// downloads.
class DownloadClient : public test_support::RecordingClient, public CefDownloadHandler {
 public:
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }

  void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    events.push_back("before download " + suggested_name.ToString() + " " + item->GetURL().ToString());
    // With `drop` set, the callback is released when this method returns without Continue having
    // been called.
    if (!drop)
      callback->Continue(path, show_dialog);
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback>) override {
    // Kept on every update, so the front item is the first state reported and the back one the
    // latest.
    items.push_back(item);
    // A finished 10-byte file gives "complete <path> 10/10", which ties the path and both byte
    // counts into one line to wait for.
    if (item->IsComplete())
      events.push_back("complete " + item->GetFullPath().ToString() + " " + std::to_string(item->GetReceivedBytes()) +
                       "/" + std::to_string(item->GetTotalBytes()));
    if (item->IsCanceled())
      events.push_back("canceled");
  }

  std::string path;
  bool show_dialog = false;
  // Leaves the callback unanswered.
  bool drop = false;
  std::vector<CefRefPtr<CefDownloadItem>> items;
};

TEST_F(PageToolsTest, DownloadsGoWhereTheClientOrTheDialogSaysAndStopUnlessContinued) {
  http_.Set("/file.bin", {200, "application/octet-stream", "0123456789"});
  CefRefPtr<DownloadClient> client = new DownloadClient();
  // Must come before OpenPage, which opens the browser with client_. The local pointer keeps
  // access to the download fields.
  client_ = client;
  CefRefPtr<CefBrowser> browser = OpenPage("<p>downloads</p>");
  client->path = dir_.Child("saved.bin");
  browser->GetMainFrame()->LoadURL(http_.Url("/file.bin"));
  ASSERT_TRUE(client->WaitFor("complete " + dir_.Child("saved.bin") + " 10/10"));
  EXPECT_TRUE(client->Saw("before download file.bin " + http_.Url("/file.bin")));
  EXPECT_EQ(test_support::ReadFile(dir_.Child("saved.bin")), "0123456789");
  // The first item still reads as in progress after completion has been reported, so an item keeps
  // the state of its own update instead of following the download.
  EXPECT_TRUE(client->items.front()->IsInProgress());
  EXPECT_EQ(client->items.front()->GetSuggestedFileName().ToString(), "file.bin");
  EXPECT_EQ(client->items.front()->GetMimeType().ToString(), "application/octet-stream");

  // Without a path, the dialog asks where; its answer is where it goes.
  std::vector<cef_engine::FileDialogRequest> asked;
  views_.run_file_dialog = [&](const cef_engine::FileDialogRequest& request,
                               std::function<void(const cef_engine::FileDialogAnswer&)> done) {
    asked.push_back(request);
    cef_engine::FileDialogAnswer answer;
    answer.paths = {dir_.Child("chosen.bin")};
    done(answer);
  };
  client->path.clear();
  client->show_dialog = true;
  browser->GetMainFrame()->LoadURL(http_.Url("/file.bin"));
  ASSERT_TRUE(client->WaitFor("complete " + dir_.Child("chosen.bin") + " 10/10"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, cef_engine::FileDialogRequest::Kind::kSave);
  // The dialog is offered the name suggested from the URL's last part.
  EXPECT_EQ(asked[0].default_path, "file.bin");
  EXPECT_EQ(test_support::ReadFile(dir_.Child("chosen.bin")), "0123456789");

  // Left unanswered, it stops.
  client->drop = true;
  // Events of the two finished downloads are dropped, so the checks below concern this one.
  client->Clear();
  browser->GetMainFrame()->LoadURL(http_.Url("/file.bin"));
  EXPECT_TRUE(client->WaitFor("canceled"));
  EXPECT_FALSE(client->Saw("complete"));
}

}  // namespace
