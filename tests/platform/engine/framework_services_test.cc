/*
 * Runs the services that surround page loading through a real engine: PDF printing, file dialogs,
 * tracing, plugin visits, extensions and requests with post data. Pages come from a fixed provider
 * inside a resource manager, so no web server is needed. The asynchronous services return before
 * their work is done; a small callback object notes the outcome in its fields, and the test turns
 * the main loop until it is there. Keep that order of call, wait and check, since the fields hold
 * only their starting values before the wait. PDFs are read back with command-line tools.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "include/cef_parser.h"
#include "include/cef_request_context.h"
#include "include/cef_trace.h"
#include "include/cef_web_plugin.h"
#include "include/test/cef_framework_testing.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_resource_manager.h"
#include "platform/framework/engine/view_hooks.h"
#include "tests/support/engine_scope.h"
#include "tests/support/extension_recorder.h"
#include "tests/support/fixed_page_provider.h"
#include "tests/support/managed_client.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using cef_engine::FileDialogAnswer;
using cef_engine::FileDialogRequest;
using test_support::ExtensionRecorder;
using test_support::FixedPageProvider;
using test_support::MainFrameSource;
using test_support::ManagedClient;
using test_support::ReadFile;
using test_support::RunMainLoopUntil;
using test_support::TempDir;
using test_support::WriteFile;

class FrameworkServicesTest : public testing::Test {
 protected:
  // Adds the provider before opening, so that the very first request finds it, and returns once
  // one load has ended. Tests that navigate again therefore wait for a total of 2. A failed wait
  // is noted with EXPECT because googletest's ASSERT macros can't be used in a function that
  // returns a value.
  CefRefPtr<CefBrowser> OpenPage(const std::string& html, const std::string& url = "http://a.test/page") {
    provider_ = new FixedPageProvider(html);
    manager_->AddProvider(provider_, 0, "");
    CefRefPtr<CefBrowser> browser = client_->Open(url);
    EXPECT_TRUE(client_->WaitForLoads(1));
    return browser;
  }

  // Declared first so that it is destroyed last, after the client and the manager. The manager in
  // turn has to stand before the client, which is built from it.
  test_support::EngineScope engine_;
  CefRefPtr<CefResourceManager> manager_ = new CefResourceManager();
  CefRefPtr<ManagedClient> client_ = new ManagedClient(manager_);
  FixedPageProvider* provider_ = nullptr;  // Owned by the manager.
  TempDir dir_;
};

// Pdf ------------------------------------------------------------------------

class PdfCallback : public CefPdfPrintCallback {
 public:
  bool finished = false;
  bool ok = false;
  std::string path;
  void OnPdfPrintFinished(const CefString& p, bool result) override {
    EXPECT_TRUE(CefCurrentlyOn(TID_UI));
    // The fields are set together on the thread that turns the loop, so a wait that sees the flag
    // also finds the result and the path.
    finished = true, ok = result, path = p.ToString();
  }
  IMPLEMENT_REFCOUNTING(PdfCallback);
};

// The dash sends the text to standard output, where it is captured, so no second file is needed.
std::string PdfText(const std::string& path) {
  std::string output;
  EXPECT_TRUE(test_support::RunTool({"pdftotext", path, "-"}, &output)) << path;
  return output;
}

// Where the word starts on its page, in points from the left; -1 when the
// PDF does not hold it.
double LeftOfWord(const std::string& path, const std::string& word) {
  std::string boxes;
  EXPECT_TRUE(test_support::RunTool({"pdftotext", "-bbox", path, "-"}, &boxes)) << path;
  // In the tool's output a word looks like <word xMin="56.7" ...>Total</word>. Including the
  // closing bracket and the end tag matches the whole word only; the search then goes backwards to
  // the nearest xMin, which belongs to the same element.
  const size_t at = boxes.find(">" + word + "</word>");
  // A word that was not found must not reach rfind, which would take npos as "from the end" and
  // return the position of some other word.
  const size_t left = at == std::string::npos ? at : boxes.rfind("xMin=\"", at);
  // Skips the six characters of xMin=" and reads up to the closing quote, where stod stops.
  return left == std::string::npos ? -1 : std::stod(boxes.substr(left + 6));
}

std::string PdfInfo(const std::string& path) {
  std::string output;
  EXPECT_TRUE(test_support::RunTool({"pdfinfo", path}, &output)) << path;
  return output;
}

TEST_F(FrameworkServicesTest, PrintToPdfWritesThePageAsLaidOutForPaper) {
  CefRefPtr<CefBrowser> browser = OpenPage(
      "<html><head><meta charset=utf-8><title>Receipt</title></head><body><h1>商户合计</h1><p>Total (EUR): 12,50 \\ paid</p>"
      "<script>var hidden = 1;</script></body></html>");
  CefPdfPrintSettings settings;
  // Sizes are in microns, so this is 148 mm by 210 mm. At 72 points to the inch, 210 mm is about
  // 595 points and 148 mm about 420; landscape swaps the sides, which gives the "595 x 420"
  // expected below.
  settings.page_width = 148000;  // A5
  settings.page_height = 210000;
  settings.landscape = 1;
  CefRefPtr<PdfCallback> callback = new PdfCallback();
  // From another thread, as callers may.
  std::thread([&] { browser->GetHost()->PrintToPDF(dir_.Child("out.pdf"), settings, callback); }).join();
  ASSERT_TRUE(RunMainLoopUntil([&] { return callback->finished; }));
  EXPECT_TRUE(callback->ok);
  EXPECT_EQ(callback->path, dir_.Child("out.pdf"));
  const std::string text = PdfText(dir_.Child("out.pdf"));
  EXPECT_NE(text.find("商户合计"), std::string::npos) << text;
  EXPECT_NE(text.find("Total (EUR): 12,50 \\ paid"), std::string::npos) << text;
  EXPECT_EQ(text.find("hidden"), std::string::npos) << "scripts are not text";
  const std::string info = PdfInfo(dir_.Child("out.pdf"));
  // A5 on its side.
  EXPECT_NE(info.find("Page size:       595 x 420 pts (A5)"), std::string::npos) << info;

  // Margins of its own move the text in.
  settings.margin_type = PDF_PRINT_MARGIN_CUSTOM;
  settings.margin_left = 200;
  // A new callback is needed, since the first one's flag is already set and a wait on it would end
  // at once.
  CefRefPtr<PdfCallback> moved = new PdfCallback();
  browser->GetHost()->PrintToPDF(dir_.Child("moved.pdf"), settings, moved);
  ASSERT_TRUE(RunMainLoopUntil([&] { return moved->finished; }));
  ASSERT_TRUE(moved->ok);
  // The same word is measured in both files: under the default margins it starts within 100 points
  // of the left edge, with the wide margin beyond 200.
  EXPECT_LT(LeftOfWord(dir_.Child("out.pdf"), "Total"), 100);
  EXPECT_GT(LeftOfWord(dir_.Child("moved.pdf"), "Total"), 200);
}

TEST_F(FrameworkServicesTest, LongPagesGetMorePagesAndUnwritablePathsFail) {
  std::string words;
  // The words are numbered so that the checks can look for the first and the last, which shows
  // that no text was lost at either end.
  for (int i = 0; i < 6000; ++i)
    words += "word" + std::to_string(i) + " ";
  CefRefPtr<CefBrowser> browser = OpenPage("<p>" + words + "</p>");
  CefRefPtr<PdfCallback> callback = new PdfCallback();
  browser->GetHost()->PrintToPDF(dir_.Child("long.pdf"), CefPdfPrintSettings(), callback);
  ASSERT_TRUE(RunMainLoopUntil([&] { return callback->finished; }));
  ASSERT_TRUE(callback->ok);
  const std::string info = PdfInfo(dir_.Child("long.pdf"));
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos);
  // Skips the six characters of "Pages:"; stoi passes over the blanks that follow.
  EXPECT_GT(std::stoi(info.substr(pages + 6)), 1);
  const std::string text = PdfText(dir_.Child("long.pdf"));
  EXPECT_NE(text.find("word0 word1"), std::string::npos);
  EXPECT_NE(text.find("word5999"), std::string::npos);

  CefRefPtr<PdfCallback> failing = new PdfCallback();
  // The folder was never created, so the file can't be opened. The failure comes through the
  // callback like a success, with ok left false.
  browser->GetHost()->PrintToPDF(dir_.Child("missing/out.pdf"), CefPdfPrintSettings(), failing);
  ASSERT_TRUE(RunMainLoopUntil([&] { return failing->finished; }));
  EXPECT_FALSE(failing->ok);
}

// File dialog -------------------------------------------------------------------

class DialogCallback : public CefRunFileDialogCallback {
 public:
  bool dismissed = false;
  // Starts at -1, which no chosen filter has, so an answer of 0 could be told from none.
  int filter = -1;
  std::vector<std::string> paths;
  void OnFileDialogDismissed(int selected, const std::vector<CefString>& file_paths) override {
    EXPECT_TRUE(CefCurrentlyOn(TID_UI));
    dismissed = true, filter = selected, paths.assign(file_paths.begin(), file_paths.end());
  }
  IMPLEMENT_REFCOUNTING(DialogCallback);
};

TEST_F(FrameworkServicesTest, FileDialogsAskTheDesktopAndAnswerLater) {
  CefRefPtr<CefBrowser> browser = OpenPage("<p>x</p>");
  std::vector<FileDialogRequest> asked;
  cef_engine::ViewHooks hooks;
  hooks.run_file_dialog = [&](const FileDialogRequest& request, std::function<void(const FileDialogAnswer&)> done) {
    asked.push_back(request);
    // Answers at once, from within the request. The caller must still get its result only later,
    // which is checked right after the call.
    done(FileDialogAnswer{1, {"/tmp/a.pdf", "/tmp/b.pdf"}});
  };
  cef_engine::SetViewHooks(hooks);
  CefRefPtr<DialogCallback> callback = new DialogCallback();
  browser->GetHost()->RunFileDialog(
      static_cast<FileDialogMode>(FILE_DIALOG_SAVE | FILE_DIALOG_OVERWRITEPROMPT_FLAG), "Save", "out.pdf",
      {".pdf"}, 0, callback);
  EXPECT_FALSE(callback->dismissed) << "the call returns before the dialog ends";
  ASSERT_TRUE(RunMainLoopUntil([&] { return callback->dismissed; }));
  ASSERT_EQ(asked.size(), 1u);
  // The mode passed in combines a kind and a flag in one number; the hook gets them apart, as a
  // kind and a bool.
  EXPECT_EQ(asked[0].kind, FileDialogRequest::Kind::kSave);
  EXPECT_TRUE(asked[0].overwrite_prompt);
  EXPECT_EQ(asked[0].title, "Save");
  EXPECT_EQ(asked[0].default_path, "out.pdf");
  EXPECT_EQ(asked[0].accept_filters, std::vector<std::string>{".pdf"});
  EXPECT_EQ(callback->filter, 1);
  EXPECT_EQ(callback->paths, (std::vector<std::string>{"/tmp/a.pdf", "/tmp/b.pdf"}));

  // Empty hooks leave nobody to show a dialog. They also drop the function above, which refers to
  // variables of this test.
  cef_engine::SetViewHooks(cef_engine::ViewHooks());
  CefRefPtr<DialogCallback> unanswered = new DialogCallback();
  std::thread([&] {
    browser->GetHost()->RunFileDialog(FILE_DIALOG_OPEN, "", "", {}, 0, unanswered);
  }).join();
  ASSERT_TRUE(RunMainLoopUntil([&] { return unanswered->dismissed; }));
  EXPECT_TRUE(unanswered->paths.empty()) << "without a screen the dialog is dismissed";
  EXPECT_EQ(asked.size(), 1u);
}

// Tracing ---------------------------------------------------------------------

class TraceCallback : public CefEndTracingCallback {
 public:
  std::string file;
  void OnEndTracingComplete(const CefString& tracing_file) override { file = tracing_file.ToString(); }
  IMPLEMENT_REFCOUNTING(TraceCallback);
};

TEST_F(FrameworkServicesTest, TracesRecordTheLoadsBetweenBeginAndEnd) {
  EXPECT_FALSE(CefEndTracing(dir_.Child("none.json"), nullptr)) << "nothing to end";
  ASSERT_TRUE(CefBeginTracing("", nullptr));
  EXPECT_FALSE(CefBeginTracing("", nullptr)) << "already recording";
  // The only load made while recording, which is why the trace must hold exactly one event.
  OpenPage("<p>traced</p>", "http://a.test/traced");
  CefRefPtr<TraceCallback> callback = new TraceCallback();
  ASSERT_TRUE(CefEndTracing(dir_.Child("trace.json"), callback));
  // The path doubles as the sign of completion, which works because the one asked for is not
  // empty.
  ASSERT_TRUE(RunMainLoopUntil([&] { return !callback->file.empty(); }));
  EXPECT_EQ(callback->file, dir_.Child("trace.json"));
  CefString error;
  CefRefPtr<CefValue> trace = CefParseJSONAndReturnError(ReadFile(callback->file), JSON_PARSER_RFC, error);
  ASSERT_TRUE(trace) << error.ToString();
  CefRefPtr<CefListValue> events = trace->GetDictionary()->GetList("traceEvents");
  ASSERT_TRUE(events);
  ASSERT_EQ(events->GetSize(), 1u);
  EXPECT_EQ(events->GetDictionary(0)->GetString("name").ToString(), "ResourceLoad");
  EXPECT_EQ(events->GetDictionary(0)->GetDictionary("args")->GetString("url").ToString(), "http://a.test/traced");

  // Ending the trace stopped the recording, so a second end has nothing to act on and is refused.
  EXPECT_FALSE(CefEndTracing(dir_.Child("again.json"), nullptr));
  ASSERT_TRUE(CefBeginTracing("", nullptr));
  EXPECT_TRUE(CefEndTracing("", nullptr)) << "an empty path discards the trace";
  EXPECT_TRUE(CefBeginTracing("", nullptr)) << "and recording can begin again";
}

// Plugins ---------------------------------------------------------------------

class PluginVisitor : public CefWebPluginInfoVisitor {
 public:
  // The results go through pointers because the visitor is gone when they are read. Both variables
  // must outlive it.
  PluginVisitor(int* visits, bool* dropped_on_ui) : visits_(visits), dropped_on_ui_(dropped_on_ui) {}
  // Records the thread on which the last reference was let go, which is the point of the test.
  ~PluginVisitor() override { *dropped_on_ui_ = CefCurrentlyOn(TID_UI); }
  bool Visit(CefRefPtr<CefWebPluginInfo>, int, int) override { return ++*visits_, true; }

 private:
  int* const visits_;
  bool* const dropped_on_ui_;
  IMPLEMENT_REFCOUNTING(PluginVisitor);
};

TEST_F(FrameworkServicesTest, WithoutPluginsTheVisitorIsOnlyDroppedOnTheUiThread) {
  int visits = 0;
  bool dropped_on_ui = false;
  // The test keeps no reference, so the framework decides where the visitor dies. Were it released
  // on this worker thread, the flag would stay false and the wait below would fail.
  std::thread([&] { CefVisitWebPluginInfo(new PluginVisitor(&visits, &dropped_on_ui)); }).join();
  ASSERT_TRUE(RunMainLoopUntil([&] { return dropped_on_ui; }));
  EXPECT_EQ(visits, 0);
}

// Extensions --------------------------------------------------------------------

CefRefPtr<ExtensionRecorder> LoadExtension(const std::string& path, CefRefPtr<CefDictionaryValue> manifest) {
  CefRefPtr<ExtensionRecorder> recorder = new ExtensionRecorder();
  // The outcome is reported later, so the recorder is waited for and handed back. Callers read
  // from it either the extension that loaded or the error.
  CefRequestContext::GetGlobalContext()->LoadExtension(path, manifest, recorder);
  EXPECT_TRUE(RunMainLoopUntil([&] { return recorder->done(); }));
  return recorder;
}

TEST_F(FrameworkServicesTest, ExtensionsLoadFromTheirFolderAndServeTheirPages) {
  const std::string folder = dir_.Child("colour");
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/manifest.json", R"({"name": "Colour", "browser_action": {"default_popup": "popup.html"}})");
  WriteFile(folder + "/popup.html", "<p>popup</p>");
  // Lies next to the extension's folder, not in it, as the target for the path with ".." below.
  WriteFile(dir_.Child("secret.html"), "<p>secret</p>");

  // With no manifest given, the one in the folder is read.
  CefRefPtr<CefExtension> extension = LoadExtension(folder, nullptr)->loaded;
  ASSERT_TRUE(extension);
  const std::string id = extension->GetIdentifier();
  EXPECT_EQ(id.size(), 32u);
  // An identifier is 32 letters from a to p, which is why 32 times "a" can serve below as one that
  // is well formed but unknown.
  EXPECT_EQ(id.find_first_not_of("abcdefghijklmnop"), std::string::npos);
  EXPECT_EQ(extension->GetPath().ToString(), folder);
  EXPECT_EQ(extension->GetManifest()->GetString("name").ToString(), "Colour");
  EXPECT_EQ(LoadExtension(folder, nullptr)->loaded->GetIdentifier().ToString(), id) << "stable per path";

  CefRefPtr<CefBrowser> browser = client_->Open("chrome-extension://" + id + "/popup.html");
  ASSERT_TRUE(client_->WaitForLoads(1));
  ASSERT_TRUE(browser->GetHost()->GetExtension());
  EXPECT_EQ(browser->GetHost()->GetExtension()->GetIdentifier().ToString(), id);
  EXPECT_NE(MainFrameSource(browser).find("<p>popup</p>"), std::string::npos);
  // The file exists one level above the folder, so a path that climbed out would succeed. Not
  // found is the only right answer.
  browser->GetMainFrame()->LoadURL("chrome-extension://" + id + "/../secret.html");
  ASSERT_TRUE(client_->WaitForLoads(2));
  // WaitForLoads counts all loads of this client, and the outcomes are kept in that order, so the
  // second load is at index 1.
  EXPECT_EQ(client_->outcomes()[1], ERR_FILE_NOT_FOUND);
  browser->GetMainFrame()->LoadURL("chrome-extension://" + std::string(32, 'a') + "/popup.html");
  ASSERT_TRUE(client_->WaitForLoads(3));
  EXPECT_EQ(client_->outcomes()[2], ERR_FILE_NOT_FOUND) << "no such extension";

  CefRefPtr<CefBrowser> plain = (new ManagedClient(manager_))->Open("about:blank");
  EXPECT_FALSE(plain->GetHost()->GetExtension());
}

TEST_F(FrameworkServicesTest, ExtensionManifestsAreReadOrTakenAsGiven) {
  EXPECT_EQ(LoadExtension(dir_.Child("missing"), nullptr)->failed, ERR_FILE_NOT_FOUND);
  // Valid JSON, but a list where a dictionary is needed. It is refused with the same error as the
  // broken text below, while a missing folder has a code of its own.
  WriteFile(dir_.Child("manifest.json"), "[1, 2]");
  EXPECT_EQ(LoadExtension(dir_.path(), nullptr)->failed, ERR_INVALID_ARGUMENT);
  WriteFile(dir_.Child("manifest.json"), "{broken");
  EXPECT_EQ(LoadExtension(dir_.path(), nullptr)->failed, ERR_INVALID_ARGUMENT);

  CefRefPtr<CefDictionaryValue> manifest = CefDictionaryValue::Create();
  manifest->SetString("name", "given");
  CefRefPtr<CefExtension> extension = LoadExtension("set_page_color", manifest)->loaded;
  ASSERT_TRUE(extension) << "a given manifest needs no folder";
  // Changed after loading to show that the extension keeps its own copy of the manifest.
  manifest->SetString("name", "changed later");
  EXPECT_EQ(extension->GetManifest()->GetString("name").ToString(), "given");
  EXPECT_EQ(extension->GetPath().ToString(), "set_page_color");
}

// Requests, print and zoom ----------------------------------------------------------

TEST_F(FrameworkServicesTest, LoadRequestSendsACopyWithPostDataAsPost) {
  CefRefPtr<CefBrowser> browser = OpenPage("<p>x</p>");
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://a.test/form");
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  element->SetToBytes(3, "a=1");
  CefRefPtr<CefPostData> post_data = CefPostData::Create();
  post_data->AddElement(element);
  // No method is set anywhere here. The post data alone makes this a POST, whereas the fresh
  // request at the end of the test is a GET.
  request->SetPostData(post_data);
  request->SetHeaderMap({{"X-Test", "yes"}});
  browser->GetMainFrame()->LoadRequest(request);
  ASSERT_TRUE(client_->WaitForLoads(2));
  CefRefPtr<CefRequest> seen = provider_->last();
  // The provider saw another object than the one passed in.
  EXPECT_NE(seen, request);
  EXPECT_EQ(seen->GetURL().ToString(), "http://a.test/form");
  EXPECT_EQ(seen->GetMethod().ToString(), "POST");
  CefRequest::HeaderMap headers;
  seen->GetHeaderMap(headers);
  EXPECT_EQ(headers.count("X-Test"), 1u);
  EXPECT_EQ(headers.find("X-Test")->second.ToString(), "yes");
  ASSERT_TRUE(seen->GetPostData());
  CefPostData::ElementVector elements;
  seen->GetPostData()->GetElements(elements);
  ASSERT_EQ(elements.size(), 1u);
  // One byte more than the body and filled with zeros, so the three bytes copied in end as a C
  // string.
  char body[4] = {};
  EXPECT_EQ(elements[0]->GetBytes(3, body), 3u);
  EXPECT_STREQ(body, "a=1");
  EXPECT_EQ(CefRequest::Create()->GetMethod().ToString(), "GET");
}

}  // namespace
