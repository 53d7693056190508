/*
 * Runs the test menu's commands on the fixture's browser and checks what each leaves behind: a new
 * page, a zoom level, a frame rate, a print request, a saved file or an alert. SetUp() serves one
 * fixed page, connects the prompt handler to the message router and replaces the file dialog with
 * a hook that records the request and returns a prepared answer. Commands may finish later on the
 * main loop, so tests wait for a visible effect before they check. Where nothing should happen, a
 * further page load follows, to give late effects time to show.
 */
#include "shell/test_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "include/cef_trace.h"
#include "include/test/cef_framework_testing.h"
#include "platform/desktop/browser_view.h"
#include "platform/desktop/file_dialog.h"
#include "shell/prompt_handler.h"
#include "tests/shell/tooling/tooling_fixture.h"
#include "tests/support/fixed_page_provider.h"
#include "tests/support/print_dialog.h"
#include "tests/support/wait_until.h"

namespace {

using client::test_runner::RunTest;
using platform::desktop::FileDialogAnswer;
using platform::desktop::FileDialogRequest;
using test_support::ReadFile;
using test_support::RunMainLoopUntil;
using tooling_test::ToolingTest;
namespace ids = client::test_runner;

// The entity and the raw ampersand in the attribute make the page's text and its source differ:
// the text is "x & y" alone.
const char kPage[] = "<html><body><p title=\"a&b\">x &amp; y</p></body></html>";

// The text of a PDF file as poppler's pdftotext reads it.
// Started without a shell: under ThreadSanitizer this process's children
// get its runtime preloaded, which the system's shell does not survive.
std::string PdfText(const std::string& path) {
  int pipe_ends[2];
  // Close-on-exec keeps the child from inheriting the two pipe ends as they are. The copy made
  // onto its standard output does not carry the flag and stays open.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0)
    return std::string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  // argv needs writable strings, so the literals are copied into local ones. The "-" sends the
  // text to standard output and so into the pipe.
  std::string layout = "-layout", file = path, to_output = "-", program = "pdftotext";
  char* argv[] = {program.data(), layout.data(), file.data(), to_output.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "pdftotext", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // This process must drop its own write end before reading, or read() would never report the end
  // of the output.
  close(pipe_ends[1]);
  std::string text;
  char chunk[4096];
  ssize_t read_bytes;
  // The pipe is emptied before waitpid(), since a child blocked on a full pipe would never exit.
  // After a failed spawn there is no child, so both the reading and the waiting are skipped.
  while (error == 0 && (read_bytes = read(pipe_ends[0], chunk, sizeof(chunk))) > 0)
    text.append(chunk, static_cast<size_t>(read_bytes));
  close(pipe_ends[0]);
  if (error == 0)
    waitpid(pid, nullptr, 0);
  return text;
}

class TestRunnerTest : public ToolingTest {
 protected:
  // The provider, the router handler and the dialog hook are in place before the first page loads.
  // That page is load number one in the outcomes that a later test counts.
  void SetUp() override {
    manager_->AddProvider(new test_support::FixedPageProvider(kPage), 200, "");
    client_->router->AddHandler(&prompt_handler_, false);
    platform::desktop::InstallBrowserViews();
    platform::desktop::SetFileDialogHook([this](const FileDialogRequest& request) {
      dialogs_.push_back(request);
      // answer_ is read at the moment a dialog is asked for, so a test sets it before running the
      // command. Left without paths, it stands for a cancelled dialog.
      return answer_;
    });
    // A page of the test origin, which may query.
    const std::string page = Load("http://tests/page");
    ASSERT_EQ(page, Parsed(kPage));
  }
  void TearDown() override {
    platform::desktop::SetFileDialogHook(nullptr);
    // The router was given the address of a member of this test, so it is taken out before that
    // member is destroyed.
    client_->router->RemoveHandler(&prompt_handler_);
  }

  CefRefPtr<CefBrowser> browser() { return client_->browser(); }
  // The texts of the alerts the page has shown.
  std::vector<std::string> Alerts() {
    std::vector<std::string> alerts;
    for (const auto& dialog : client_->dialogs) {
      if (dialog.type == JSDIALOGTYPE_ALERT)
        alerts.push_back(dialog.text);
    }
    return alerts;
  }
  bool WaitForAlert(const std::string& text) {
    // The whole text must match, and alerts shown earlier count too. A test that waits twice
    // therefore needs a different text the second time.
    return RunMainLoopUntil([&] {
      const auto alerts = Alerts();
      return std::find(alerts.begin(), alerts.end(), text) != alerts.end();
    });
  }
  std::string MainUrl() { return browser()->GetMainFrame()->GetURL(); }

  client::test_runner::PromptHandler prompt_handler_;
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

// What a page shows in its only <pre>.
std::string Escaped(const std::string& text) {
  // Ampersands are left alone, so "<p>&amp;" becomes "&lt;p&gt;&amp;".
  std::string out;
  for (char c : text)
    out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return out;
}

TEST_F(TestRunnerTest, SourceAndTextArePagesOfTheirOwn) {
  RunTest(browser(), ids::kTestGetText);
  const std::string text_page = Loaded();
  EXPECT_EQ(text_page, Parsed("<html><body bgcolor=\"white\">Text:<pre>x & y</pre></body></html>"));
  EXPECT_EQ(MainUrl(), "http://tests/gettext");

  Load("http://tests/page");
  // Read before the command runs, because the command replaces this page with the one that shows
  // its source.
  const std::string source = test_support::MainFrameSource(browser());
  RunTest(browser(), ids::kTestGetSource);
  const std::string source_page = Loaded();
  EXPECT_EQ(source_page,
            Parsed("<html><body bgcolor=\"white\">Source:<pre>" + Escaped(source) + "</pre></body></html>"))
      << "angle brackets are escaped, ampersands and quotes are not";
  EXPECT_EQ(Evaluate("document.querySelectorAll('pre *').length"), "0") << "the source shows as text";
  EXPECT_EQ(MainUrl(), "http://tests/getsource");
}

TEST_F(TestRunnerTest, OtherTestsAndPluginPages) {
  RunTest(browser(), ids::kTestOtherTests);
  const std::string other_tests = Loaded();
  EXPECT_EQ(other_tests, Parsed(Resource("other_tests.html")));
  EXPECT_EQ(MainUrl(), "http://tests/other_tests");

  RunTest(browser(), ids::kTestPluginInfo);
  const std::string plugins = Loaded();
  // The list under the heading is expected to be empty.
  EXPECT_EQ(plugins, Parsed("<html><head><title>Plugin Info Test</title></head><body bgcolor=\"white\">\n"
                            "<b>Installed plugins:</b>\n</body></html>"));
  EXPECT_EQ(MainUrl(), "http://tests/plugin_info");
}

TEST_F(TestRunnerTest, TheRequestCommandShowsTheDumpOfItsPost) {
  RunTest(browser(), ids::kTestRequest);
  Loaded();
  const std::string dump = Evaluate("document.querySelector('pre').textContent");
  const std::string head = "URL: http://tests/request\nMethod: POST\nHeaders:\n";
  const std::string tail = "\nPost Data:\n\tBytes: arg1=val1&arg2=val2";
  // The headers in between vary, so only the fixed start, the fixed end and the one known header
  // are compared.
  EXPECT_EQ(dump.compare(0, head.size(), head), 0) << dump;
  EXPECT_NE(dump.find("\n\tX-My-Header: My Header Value\n"), std::string::npos) << dump;
  // Without this check a shorter dump would make the subtraction below wrap round.
  ASSERT_GE(dump.size(), tail.size());
  EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail) << dump;
}

TEST(DumpRequestContentsTest, ListsHeadersByNameAndEveryKindOfElement) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://x/<raw>");
  request->SetMethod("PUT");
  EXPECT_EQ(client::test_runner::DumpRequestContents(request), "URL: http://x/<raw>\nMethod: PUT");

  // Names come out sorted, and the two values of "b" are both kept in the order in which they were
  // given.
  request->SetHeaderMap({{"b", "2"}, {"a", "1"}, {"b", "3"}});
  CefRefPtr<CefPostData> post_data = CefPostData::Create();
  request->SetPostData(post_data);
  EXPECT_EQ(client::test_runner::DumpRequestContents(request),
            "URL: http://x/<raw>\nMethod: PUT\nHeaders:\n\ta: 1\n\tb: 2\n\tb: 3")
      << "no post data section without elements";
  CefRefPtr<CefPostDataElement> bytes = CefPostDataElement::Create(), empty = CefPostDataElement::Create(),
                                file = CefPostDataElement::Create(), none = CefPostDataElement::Create();
  // The length is given twice because the bytes contain a zero: "a\0b&" is four bytes, but as a C
  // string it would end after the "a".
  bytes->SetToBytes(4, std::string("a\0b&", 4).data());
  empty->SetToBytes(0, "");
  file->SetToFile("/tmp/upload.txt");
  // Four elements give three lines: the one that was never given bytes or a file is left out of
  // the dump.
  for (auto& element : {bytes, empty, file, none})
    post_data->AddElement(element);
  EXPECT_EQ(client::test_runner::DumpRequestContents(request),
            "URL: http://x/<raw>\nMethod: PUT\nHeaders:\n\ta: 1\n\tb: 2\n\tb: 3\nPost Data:\n\tBytes: a" +
                std::string(1, '\0') + "b&\n\tBytes: (empty)\n\tFile: /tmp/upload.txt");
}

TEST_F(TestRunnerTest, PrintAndZoom) {
  cef_testing::ResetRecords();
  {
    // Made before the command runs, so that it is there to cancel the dialog as soon as it opens.
    test_support::PrintDialogAnswer cancel("");
    RunTest(browser(), ids::kTestPrint);
    EXPECT_TRUE(RunMainLoopUntil([&] { return cancel.answered(); })) << "the print dialog comes up";
  }
  EXPECT_EQ(cef_testing::PrintRequests(), std::vector<int>{browser()->GetIdentifier()});

  // A step is 0.5, so three steps in give 1.5 and one step out gives 1.0. On this thread the
  // command acts before RunTest() returns, which is why no wait is needed.
  for (int i = 0; i < 3; ++i)
    RunTest(browser(), ids::kTestZoomIn);
  EXPECT_DOUBLE_EQ(browser()->GetHost()->GetZoomLevel(), 1.5);
  RunTest(browser(), ids::kTestZoomOut);
  EXPECT_DOUBLE_EQ(browser()->GetHost()->GetZoomLevel(), 1.0);
  RunTest(browser(), ids::kTestZoomReset);
  EXPECT_DOUBLE_EQ(browser()->GetHost()->GetZoomLevel(), 0.0);
  // The level was just reset to 0, so one step out has to reach -0.5. The comparison allows a tiny
  // difference, as the levels are doubles.
  std::thread([&] { RunTest(browser(), ids::kTestZoomOut); }).join();
  EXPECT_TRUE(RunMainLoopUntil([&] { return std::abs(browser()->GetHost()->GetZoomLevel() + 0.5) < 1e-9; }))
      << "off the UI thread the zoom moves over to it";
}

// The page asks the user for a rate, showing the current one, and sends the
// answer back as a query that sets the browser's rate.
TEST_F(TestRunnerTest, TheFrameRateCommandSetsTheRateThePromptIsAnswered) {
  // Sets a known rate, which the first prompt must offer as its default.
  browser()->GetHost()->SetWindowlessFrameRate(30);
  client_->prompt_answer = "24";
  std::thread([&] { RunTest(browser(), ids::kTestSetFps); }).join();
  ASSERT_TRUE(RunMainLoopUntil([&] { return browser()->GetHost()->GetWindowlessFrameRate() == 24; }));
  ASSERT_EQ(client_->dialogs.size(), 1u);
  EXPECT_EQ(client_->dialogs[0].type, JSDIALOGTYPE_PROMPT);
  EXPECT_EQ(client_->dialogs[0].text, "Enter FPS");
  EXPECT_EQ(client_->dialogs[0].default_text, "30");

  // Cancelled, the prompt leaves the rate as it was.
  client_->prompt_answer = nullptr;
  RunTest(browser(), ids::kTestSetFps);
  // A cancelled prompt changes no rate that could be waited for, so the second dialog itself is
  // the sign that the command ran. Its default of 24 shows that the first answer took effect.
  ASSERT_TRUE(RunMainLoopUntil([&] { return client_->dialogs.size() == 2; }));
  EXPECT_EQ(client_->dialogs[1].default_text, "24");
  client_->prompt_answer = "7";
  RunTest(browser(), ids::kTestSetFps);
  ASSERT_TRUE(RunMainLoopUntil([&] { return browser()->GetHost()->GetWindowlessFrameRate() == 7; }))
      << "the queries keep their order, so the cancelled one changed nothing before this one";
}

TEST_F(TestRunnerTest, UnknownCommandsAndMissingBrowsersDoNothing) {
  cef_testing::ResetRecords();
  // Walks through the command numbers from the first to the last named here, so it relies on them
  // being consecutive.
  for (int id = ids::kTestGetSource; id <= ids::kTestPrintToPdf; ++id)
    RunTest(nullptr, id);
  for (int id : {0, -1, 32699, 32716})
    RunTest(browser(), id);
  // A command that does something, to know the loop has run everything
  // posted before it.
  RunTest(browser(), ids::kTestPluginInfo);
  Loaded();
  // One outcome is the page from SetUp() and the other the plugin page, so none of the calls
  // before it loaded anything.
  EXPECT_EQ(client_->outcomes().size(), 2u);
  EXPECT_TRUE(client_->dialogs.empty()) << "no page dialog";
  EXPECT_TRUE(dialogs_.empty()) << "no file dialog";
  EXPECT_EQ(browser()->GetHost()->GetZoomLevel(), 0.0);
  EXPECT_TRUE(cef_testing::PrintRequests().empty());
}

TEST_F(TestRunnerTest, EndingATraceSavesItWhereTheUserSays) {
  answer_.paths = {dir_.Child("trace.json")};
  RunTest(browser(), ids::kTestTracingBegin);
  // Loaded while the trace runs, so that its URL can be looked for in the saved file.
  Load("http://tests/traced");
  RunTest(browser(), ids::kTestTracingEnd);
  // The alert comes once the file is written, so the file is read only after it.
  ASSERT_TRUE(WaitForAlert("File \"" + dir_.Child("trace.json") + "\" saved successfully."));
  ASSERT_EQ(dialogs_.size(), 1u);
  ExpectSaveDialog(dialogs_[0], "trace.txt", {});
  EXPECT_NE(ReadFile(dir_.Child("trace.json")).find("http://tests/traced"), std::string::npos);

  answer_.paths.clear();
  RunTest(browser(), ids::kTestTracingBegin);
  RunTest(browser(), ids::kTestTracingEnd);
  ASSERT_TRUE(RunMainLoopUntil([&] { return dialogs_.size() == 2; }));
  // Beginning a trace fails while another is running, so success here shows that the earlier one
  // has ended.
  EXPECT_TRUE(CefBeginTracing("", nullptr)) << "the cancelled trace was ended and discarded";
  // Loading a page gives a late alert the chance to appear; the one counted is from the first,
  // saved trace.
  Load("http://tests/page");
  EXPECT_EQ(Alerts().size(), 1u) << "and nothing was shown";
}

TEST_F(TestRunnerTest, PrintingToPdfWritesTheFileAndSaysHowItWent) {
  answer_.paths = {dir_.Child("page.pdf")};
  RunTest(browser(), ids::kTestPrintToPdf);
  ASSERT_TRUE(WaitForAlert("File \"" + dir_.Child("page.pdf") + "\" saved successfully."));
  ASSERT_EQ(dialogs_.size(), 1u);
  ExpectSaveDialog(dialogs_[0], "output.pdf", {".pdf"});
  // Laid out, the page's words may come back without the blanks between.
  std::string text = PdfText(dir_.Child("page.pdf"));
  // With the blanks removed, "x & y" is searched for as "x&y". The characters are taken as
  // unsigned because isspace() is undefined for negative values.
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }), text.end());
  EXPECT_NE(text.find("x&y"), std::string::npos) << text;

  // The folder "missing" was never created, so the dialog gives a path that cannot be written, and
  // the failure has to reach the page as an alert.
  answer_.paths = {dir_.Child("missing/page.pdf")};
  RunTest(browser(), ids::kTestPrintToPdf);
  ASSERT_TRUE(WaitForAlert("File \"" + dir_.Child("missing/page.pdf") + "\" failed to save."));

  answer_.paths.clear();
  RunTest(browser(), ids::kTestPrintToPdf);
  ASSERT_TRUE(RunMainLoopUntil([&] { return dialogs_.size() == 3; }));
  // The plugin page is loaded after the cancelled command, so an alert from it would have had time
  // to show. The two counted are the success and the failure above.
  RunTest(browser(), ids::kTestPluginInfo);
  Loaded();
  EXPECT_EQ(Alerts().size(), 2u) << "a cancelled dialog prints nothing";
}

TEST_F(TestRunnerTest, AlertsShowTheirMessageAsItIs) {
  // Holds what could break a script string: an apostrophe, a backslash, a line feed, double quotes
  // and a closing script tag.
  const std::string message = "it's C:\\dir\nnext \"quoted\" </script>";
  client::test_runner::Alert(browser(), message);
  EXPECT_TRUE(WaitForAlert(message)) << "quotes, backslashes and line breaks survive the page's script";
  // With no browser there is nobody to show the alert to, and the call must simply return.
  client::test_runner::Alert(nullptr, "nobody");
}

}  // namespace
