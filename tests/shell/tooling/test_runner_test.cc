#include "shell/test_runner.h"

#include <gtest/gtest.h>

#include <thread>

#include "include/cef_trace.h"
#include "include/test/cef_framework_testing.h"
#include "platform/desktop/browser_view.h"
#include "platform/desktop/file_dialog.h"
#include "tests/shell/tooling/tooling_fixture.h"
#include "tests/support/fixed_page_provider.h"
#include "tests/support/wait_until.h"

namespace {

using client::test_runner::RunTest;
using platform::desktop::FileDialogAnswer;
using platform::desktop::FileDialogRequest;
using test_support::ReadFile;
using test_support::RunMainLoopUntil;
using tooling_test::ToolingTest;
namespace ids = client::test_runner;

const char kPage[] = "<html><body><p title=\"a&b\">x &amp; y</p></body></html>";

class TestRunnerTest : public ToolingTest {
 protected:
  void SetUp() override {
    manager_->AddProvider(new test_support::FixedPageProvider(kPage), 200, "");
    platform::desktop::InstallBrowserViews();
    platform::desktop::SetFileDialogHook([this](const FileDialogRequest& request) {
      dialogs_.push_back(request);
      return answer_;
    });
    ASSERT_EQ(Load("http://a.test/page"), kPage);
  }
  void TearDown() override { platform::desktop::SetFileDialogHook(nullptr); }

  CefRefPtr<CefBrowser> browser() { return client_->browser(); }
  std::vector<std::string> Scripts() { return engine_.renderer().ExecutedScripts(); }
  bool WaitForScript(const std::string& script) {
    return RunMainLoopUntil([&] {
      const auto scripts = Scripts();
      return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
    });
  }
  std::string MainUrl() { return browser()->GetMainFrame()->GetURL(); }

  std::vector<FileDialogRequest> dialogs_;
  FileDialogAnswer answer_;
  test_support::TempDir dir_;
};

// A save dialog without a title that asks before replacing a file.
void ExpectSaveDialog(const FileDialogRequest& dialog, const std::string& default_path,
                      const std::vector<std::string>& filters) {
  EXPECT_EQ(dialog.kind, FileDialogRequest::Kind::kSave);
  EXPECT_TRUE(dialog.overwrite_prompt);
  EXPECT_EQ(dialog.title, "");
  EXPECT_EQ(dialog.default_path, default_path);
  EXPECT_EQ(dialog.accept_filters, filters);
}

TEST_F(TestRunnerTest, SourceAndTextArePagesOfTheirOwn) {
  RunTest(browser(), ids::kTestGetText);
  EXPECT_EQ(Loaded(), "<html><body bgcolor=\"white\">Text:<pre>x & y</pre></body></html>");
  EXPECT_EQ(MainUrl(), "http://tests/gettext");

  Load("http://a.test/page");
  RunTest(browser(), ids::kTestGetSource);
  EXPECT_EQ(Loaded(),
            "<html><body bgcolor=\"white\">Source:<pre>&lt;html&gt;&lt;body&gt;&lt;p title=\"a&b\"&gt;x &amp; "
            "y&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</pre></body></html>")
      << "angle brackets are escaped, ampersands and quotes are not";
  EXPECT_EQ(MainUrl(), "http://tests/getsource");
}

TEST_F(TestRunnerTest, OtherTestsAndPluginPages) {
  RunTest(browser(), ids::kTestOtherTests);
  EXPECT_EQ(Loaded(), Resource("other_tests.html"));
  EXPECT_EQ(MainUrl(), "http://tests/other_tests");

  RunTest(browser(), ids::kTestPluginInfo);
  EXPECT_EQ(Loaded(),
            "<html><head><title>Plugin Info Test</title></head><body bgcolor=\"white\">\n<b>Installed plugins:</b>"
            "\n</body></html>");
  EXPECT_EQ(MainUrl(), "http://tests/plugin_info");
}

TEST_F(TestRunnerTest, TheRequestCommandShowsTheDumpOfItsPost) {
  RunTest(browser(), ids::kTestRequest);
  EXPECT_EQ(Loaded(),
            "<html><body bgcolor=\"white\"><pre>URL: http://tests/request\nMethod: POST\nHeaders:\n\tX-My-Header: "
            "My Header Value\nPost Data:\n\tBytes: arg1=val1&amp;arg2=val2</pre></body></html>");
}

TEST(DumpRequestContentsTest, ListsHeadersByNameAndEveryKindOfElement) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://x/<raw>");
  request->SetMethod("PUT");
  EXPECT_EQ(client::test_runner::DumpRequestContents(request), "URL: http://x/<raw>\nMethod: PUT");

  request->SetHeaderMap({{"b", "2"}, {"a", "1"}, {"b", "3"}});
  CefRefPtr<CefPostData> post_data = CefPostData::Create();
  request->SetPostData(post_data);
  EXPECT_EQ(client::test_runner::DumpRequestContents(request),
            "URL: http://x/<raw>\nMethod: PUT\nHeaders:\n\ta: 1\n\tb: 2\n\tb: 3")
      << "no post data section without elements";
  CefRefPtr<CefPostDataElement> bytes = CefPostDataElement::Create(), empty = CefPostDataElement::Create(),
                                file = CefPostDataElement::Create(), none = CefPostDataElement::Create();
  bytes->SetToBytes(4, std::string("a\0b&", 4).data());
  empty->SetToBytes(0, "");
  file->SetToFile("/tmp/upload.txt");
  for (auto& element : {bytes, empty, file, none})
    post_data->AddElement(element);
  EXPECT_EQ(client::test_runner::DumpRequestContents(request),
            "URL: http://x/<raw>\nMethod: PUT\nHeaders:\n\ta: 1\n\tb: 2\n\tb: 3\nPost Data:\n\tBytes: a" +
                std::string(1, '\0') + "b&\n\tBytes: (empty)\n\tFile: /tmp/upload.txt");
}

TEST_F(TestRunnerTest, PrintZoomAndTheFrameRatePrompt) {
  cef_testing::ResetRecords();
  RunTest(browser(), ids::kTestPrint);
  EXPECT_EQ(cef_testing::PrintRequests(), std::vector<int>{browser()->GetIdentifier()});

  for (int i = 0; i < 3; ++i)
    RunTest(browser(), ids::kTestZoomIn);
  EXPECT_DOUBLE_EQ(browser()->GetHost()->GetZoomLevel(), 1.5);
  RunTest(browser(), ids::kTestZoomOut);
  EXPECT_DOUBLE_EQ(browser()->GetHost()->GetZoomLevel(), 1.0);
  RunTest(browser(), ids::kTestZoomReset);
  EXPECT_DOUBLE_EQ(browser()->GetHost()->GetZoomLevel(), 0.0);
  std::thread([&] { RunTest(browser(), ids::kTestZoomOut); }).join();
  EXPECT_TRUE(RunMainLoopUntil([&] { return browser()->GetHost()->GetZoomLevel() == -0.5; }))
      << "off the UI thread the zoom moves over to it";

  RunTest(browser(), ids::kTestSetFps);
  EXPECT_TRUE(WaitForScript("window.Printer({'request': 'Prompt.FPS:' + prompt('Enter FPS', '30')});"));
}

TEST_F(TestRunnerTest, UnknownCommandsAndMissingBrowsersDoNothing) {
  cef_testing::ResetRecords();
  for (int id = ids::kTestGetSource; id <= ids::kTestPrintToPdf; ++id)
    RunTest(nullptr, id);
  for (int id : {0, -1, 32699, 32716})
    RunTest(browser(), id);
  // A command that does something, to know the loop has run everything
  // posted before it.
  RunTest(browser(), ids::kTestPluginInfo);
  Loaded();
  EXPECT_EQ(client_->outcomes().size(), 2u);
  EXPECT_TRUE(Scripts().empty());
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_EQ(browser()->GetHost()->GetZoomLevel(), 0.0);
  EXPECT_TRUE(cef_testing::PrintRequests().empty());
}

TEST_F(TestRunnerTest, EndingATraceSavesItWhereTheUserSays) {
  answer_.paths = {dir_.Child("trace.json")};
  RunTest(browser(), ids::kTestTracingBegin);
  Load("http://a.test/traced");
  RunTest(browser(), ids::kTestTracingEnd);
  ASSERT_TRUE(WaitForScript("alert('File \"" + dir_.Child("trace.json") + "\" saved successfully.');"));
  ASSERT_EQ(dialogs_.size(), 1u);
  ExpectSaveDialog(dialogs_[0], "trace.txt", {});
  EXPECT_NE(ReadFile(dir_.Child("trace.json")).find("http://a.test/traced"), std::string::npos);

  answer_.paths.clear();
  RunTest(browser(), ids::kTestTracingBegin);
  RunTest(browser(), ids::kTestTracingEnd);
  ASSERT_TRUE(RunMainLoopUntil([&] { return dialogs_.size() == 2; }));
  EXPECT_TRUE(CefBeginTracing("", nullptr)) << "the cancelled trace was ended and discarded";
  EXPECT_EQ(Scripts().size(), 1u) << "and nothing was shown";
}

TEST_F(TestRunnerTest, PrintingToPdfWritesTheFileAndSaysHowItWent) {
  answer_.paths = {dir_.Child("page.pdf")};
  RunTest(browser(), ids::kTestPrintToPdf);
  ASSERT_TRUE(WaitForScript("alert('File \"" + dir_.Child("page.pdf") + "\" saved successfully.');"));
  ASSERT_EQ(dialogs_.size(), 1u);
  ExpectSaveDialog(dialogs_[0], "output.pdf", {".pdf"});
  const std::string pdf = ReadFile(dir_.Child("page.pdf"));
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(pdf.find("(x & y)"), std::string::npos);
  EXPECT_NE(pdf.find("(http://a.test/page)"), std::string::npos) << "the footer shows the page's URL";

  answer_.paths = {dir_.Child("missing/page.pdf")};
  RunTest(browser(), ids::kTestPrintToPdf);
  ASSERT_TRUE(WaitForScript("alert('File \"" + dir_.Child("missing/page.pdf") + "\" failed to save.');"));

  answer_.paths.clear();
  RunTest(browser(), ids::kTestPrintToPdf);
  ASSERT_TRUE(RunMainLoopUntil([&] { return dialogs_.size() == 3; }));
  RunTest(browser(), ids::kTestPluginInfo);
  Loaded();
  EXPECT_EQ(Scripts().size(), 2u) << "a cancelled dialog prints nothing";
}

TEST_F(TestRunnerTest, AlertsEscapeTheirMessage) {
  client::test_runner::Alert(browser(), "it's C:\\dir\nnext");
  EXPECT_TRUE(WaitForScript("alert('it\\'s C:\\\\dir\\nnext');"))
      << "backslashes are doubled first, then quotes and line breaks escaped";
  client::test_runner::Alert(nullptr, "nobody");
}

}  // namespace
