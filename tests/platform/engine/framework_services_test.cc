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
  CefRefPtr<CefBrowser> OpenPage(const std::string& html, const std::string& url = "http://a.test/page") {
    provider_ = new FixedPageProvider(html);
    manager_->AddProvider(provider_, 0, "");
    CefRefPtr<CefBrowser> browser = client_->Open(url);
    EXPECT_TRUE(client_->WaitForLoads(1));
    return browser;
  }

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
    finished = true, ok = result, path = p.ToString();
  }
  IMPLEMENT_REFCOUNTING(PdfCallback);
};

// Checks the cross-reference table and the stream lengths, which a PDF
// reader needs to be right; returns the number of pages.
int CheckPdfStructure(const std::string& pdf) {
  EXPECT_EQ(pdf.compare(0, 8, "%PDF-1.4"), 0);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  const size_t startxref = pdf.rfind("startxref\n");
  const size_t xref = std::stoul(pdf.substr(startxref + 10));
  EXPECT_EQ(pdf.compare(xref, 7, "xref\n0 "), 0);
  const size_t count = std::stoul(pdf.substr(xref + 7));
  const size_t entries = pdf.find('\n', xref + 7) + 1 + 20;  // after the free entry
  for (size_t i = 1; i < count; ++i) {
    const size_t offset = std::stoul(pdf.substr(entries + (i - 1) * 20, 10));
    EXPECT_EQ(pdf.compare(offset, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"), 0) << "object " << i;
  }
  for (size_t at = pdf.find("/Length "); at != std::string::npos; at = pdf.find("/Length ", at + 1)) {
    const size_t length = std::stoul(pdf.substr(at + 8));
    const size_t data = pdf.find("stream\n", at) + 7;
    EXPECT_EQ(pdf.compare(data + length, 10, "\nendstream"), 0);
  }
  const size_t pages = pdf.find("/Count ");
  return std::stoi(pdf.substr(pages + 7));
}

TEST_F(FrameworkServicesTest, PrintToPdfWritesTheTextOfThePage) {
  CefRefPtr<CefBrowser> browser = OpenPage(
      "<html><head><title>Receipt</title></head><body><p>Total (EUR): 12,50 \\ paid</p>"
      "<script>var hidden = 1;</script></body></html>");
  CefPdfPrintSettings settings;
  settings.header_footer_enabled = 1;
  settings.header_footer_url = "http://a.test/page";
  CefRefPtr<PdfCallback> callback = new PdfCallback();
  // From another thread, as callers may.
  std::thread([&] { browser->GetHost()->PrintToPDF(dir_.Child("out.pdf"), settings, callback); }).join();
  ASSERT_TRUE(RunMainLoopUntil([&] { return callback->finished; }));
  EXPECT_TRUE(callback->ok);
  EXPECT_EQ(callback->path, dir_.Child("out.pdf"));
  const std::string pdf = ReadFile(dir_.Child("out.pdf"));
  EXPECT_EQ(CheckPdfStructure(pdf), 1);
  EXPECT_NE(pdf.find("(Total \\(EUR\\): 12,50 \\\\ paid)"), std::string::npos);
  EXPECT_NE(pdf.find("(Receipt)"), std::string::npos) << "the header shows the page's title";
  EXPECT_NE(pdf.find("(http://a.test/page)"), std::string::npos) << "the footer shows the URL";
  EXPECT_NE(pdf.find("(1/1)"), std::string::npos);
  EXPECT_EQ(pdf.find("hidden"), std::string::npos) << "scripts are not text";
}

TEST_F(FrameworkServicesTest, LongPagesGetMorePagesAndUnwritablePathsFail) {
  std::string words;
  for (int i = 0; i < 6000; ++i)
    words += "word" + std::to_string(i) + " ";
  CefRefPtr<CefBrowser> browser = OpenPage("<p>" + words + "</p>");
  CefRefPtr<PdfCallback> callback = new PdfCallback();
  browser->GetHost()->PrintToPDF(dir_.Child("long.pdf"), CefPdfPrintSettings(), callback);
  ASSERT_TRUE(RunMainLoopUntil([&] { return callback->finished; }));
  ASSERT_TRUE(callback->ok);
  const std::string pdf = ReadFile(dir_.Child("long.pdf"));
  EXPECT_GT(CheckPdfStructure(pdf), 1);
  EXPECT_NE(pdf.find("(word0 word1"), std::string::npos);
  EXPECT_NE(pdf.find("word5999)"), std::string::npos);
  EXPECT_EQ(pdf.find("(1/"), std::string::npos) << "no footer unless asked for";

  CefRefPtr<PdfCallback> failing = new PdfCallback();
  browser->GetHost()->PrintToPDF(dir_.Child("missing/out.pdf"), CefPdfPrintSettings(), failing);
  ASSERT_TRUE(RunMainLoopUntil([&] { return failing->finished; }));
  EXPECT_FALSE(failing->ok);
}

// File dialog -------------------------------------------------------------------

class DialogCallback : public CefRunFileDialogCallback {
 public:
  bool dismissed = false;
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
  EXPECT_EQ(asked[0].kind, FileDialogRequest::Kind::kSave);
  EXPECT_TRUE(asked[0].overwrite_prompt);
  EXPECT_EQ(asked[0].title, "Save");
  EXPECT_EQ(asked[0].default_path, "out.pdf");
  EXPECT_EQ(asked[0].accept_filters, std::vector<std::string>{".pdf"});
  EXPECT_EQ(callback->filter, 1);
  EXPECT_EQ(callback->paths, (std::vector<std::string>{"/tmp/a.pdf", "/tmp/b.pdf"}));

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
  OpenPage("<p>traced</p>", "http://a.test/traced");
  CefRefPtr<TraceCallback> callback = new TraceCallback();
  ASSERT_TRUE(CefEndTracing(dir_.Child("trace.json"), callback));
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

  EXPECT_FALSE(CefEndTracing(dir_.Child("again.json"), nullptr));
  ASSERT_TRUE(CefBeginTracing("", nullptr));
  EXPECT_TRUE(CefEndTracing("", nullptr)) << "an empty path discards the trace";
  EXPECT_TRUE(CefBeginTracing("", nullptr)) << "and recording can begin again";
}

// Plugins ---------------------------------------------------------------------

class PluginVisitor : public CefWebPluginInfoVisitor {
 public:
  PluginVisitor(int* visits, bool* dropped_on_ui) : visits_(visits), dropped_on_ui_(dropped_on_ui) {}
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
  std::thread([&] { CefVisitWebPluginInfo(new PluginVisitor(&visits, &dropped_on_ui)); }).join();
  ASSERT_TRUE(RunMainLoopUntil([&] { return dropped_on_ui; }));
  EXPECT_EQ(visits, 0);
}

// Extensions --------------------------------------------------------------------

CefRefPtr<ExtensionRecorder> LoadExtension(const std::string& path, CefRefPtr<CefDictionaryValue> manifest) {
  CefRefPtr<ExtensionRecorder> recorder = new ExtensionRecorder();
  CefRequestContext::GetGlobalContext()->LoadExtension(path, manifest, recorder);
  EXPECT_TRUE(RunMainLoopUntil([&] { return recorder->done(); }));
  return recorder;
}

TEST_F(FrameworkServicesTest, ExtensionsLoadFromTheirFolderAndServeTheirPages) {
  const std::string folder = dir_.Child("colour");
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/manifest.json", R"({"name": "Colour", "browser_action": {"default_popup": "popup.html"}})");
  WriteFile(folder + "/popup.html", "<p>popup</p>");
  WriteFile(dir_.Child("secret.html"), "<p>secret</p>");

  CefRefPtr<CefExtension> extension = LoadExtension(folder, nullptr)->loaded;
  ASSERT_TRUE(extension);
  const std::string id = extension->GetIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("abcdefghijklmnop"), std::string::npos);
  EXPECT_EQ(extension->GetPath().ToString(), folder);
  EXPECT_EQ(extension->GetManifest()->GetString("name").ToString(), "Colour");
  EXPECT_EQ(LoadExtension(folder, nullptr)->loaded->GetIdentifier().ToString(), id) << "stable per path";

  CefRefPtr<CefBrowser> browser = client_->Open("chrome-extension://" + id + "/popup.html");
  ASSERT_TRUE(client_->WaitForLoads(1));
  ASSERT_TRUE(browser->GetHost()->GetExtension());
  EXPECT_EQ(browser->GetHost()->GetExtension()->GetIdentifier().ToString(), id);
  EXPECT_NE(MainFrameSource(browser).find("<p>popup</p>"), std::string::npos);
  browser->GetMainFrame()->LoadURL("chrome-extension://" + id + "/../secret.html");
  ASSERT_TRUE(client_->WaitForLoads(2));
  EXPECT_EQ(client_->outcomes()[1], ERR_FILE_NOT_FOUND);
  browser->GetMainFrame()->LoadURL("chrome-extension://" + std::string(32, 'a') + "/popup.html");
  ASSERT_TRUE(client_->WaitForLoads(3));
  EXPECT_EQ(client_->outcomes()[2], ERR_FILE_NOT_FOUND) << "no such extension";

  CefRefPtr<CefBrowser> plain = (new ManagedClient(manager_))->Open("about:blank");
  EXPECT_FALSE(plain->GetHost()->GetExtension());
}

TEST_F(FrameworkServicesTest, ExtensionManifestsAreReadOrTakenAsGiven) {
  EXPECT_EQ(LoadExtension(dir_.Child("missing"), nullptr)->failed, ERR_FILE_NOT_FOUND);
  WriteFile(dir_.Child("manifest.json"), "[1, 2]");
  EXPECT_EQ(LoadExtension(dir_.path(), nullptr)->failed, ERR_INVALID_ARGUMENT);
  WriteFile(dir_.Child("manifest.json"), "{broken");
  EXPECT_EQ(LoadExtension(dir_.path(), nullptr)->failed, ERR_INVALID_ARGUMENT);

  CefRefPtr<CefDictionaryValue> manifest = CefDictionaryValue::Create();
  manifest->SetString("name", "given");
  CefRefPtr<CefExtension> extension = LoadExtension("set_page_color", manifest)->loaded;
  ASSERT_TRUE(extension) << "a given manifest needs no folder";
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
  request->SetPostData(post_data);
  request->SetHeaderMap({{"X-Test", "yes"}});
  browser->GetMainFrame()->LoadRequest(request);
  ASSERT_TRUE(client_->WaitForLoads(2));
  CefRefPtr<CefRequest> seen = provider_->last();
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
  char body[4] = {};
  EXPECT_EQ(elements[0]->GetBytes(3, body), 3u);
  EXPECT_STREQ(body, "a=1");
  EXPECT_EQ(CefRequest::Create()->GetMethod().ToString(), "GET");
}

TEST_F(FrameworkServicesTest, PrintIsRecorded) {
  CefRefPtr<CefBrowser> browser = OpenPage("<p>x</p>");
  cef_testing::ResetRecords();
  browser->GetHost()->Print();
  EXPECT_EQ(cef_testing::PrintRequests(), std::vector<int>{browser->GetIdentifier()});
}

}  // namespace
