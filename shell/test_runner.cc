/*
 * Carries out the menu commands: RunTest picks a function by id, which acts on the browser's main
 * frame or host, or starts an asynchronous step. Results come back as a page loaded by a visitor,
 * as a prompt or as an alert. Functions tied to the UI thread or the main loop check where they
 * run and, if need be, post themselves there with the same arguments. Saving a trace or a PDF is a
 * chain of save dialog, work and alert, in which one reference-counted object is the callback for
 * each stage.
 */
#include "shell/test_runner.h"

#include <sstream>

#include "include/cef_trace.h"
#include "include/cef_web_plugin.h"
#include "include/wrapper/cef_closure_task.h"
#include "services/js/js_string.h"
#include "shell/main_context.h"
#include "shell/main_message_loop.h"
#include "shell/prompt_handler.h"
#include "shell/root_window.h"
#include "shell/root_window_config.h"
#include "shell/root_window_manager.h"

namespace client {
namespace test_runner {
namespace {

const double kZoomStep = 0.5;
// The cast is needed because combining two enumerators with | gives an integer, not a
// FileDialogMode.
const FileDialogMode kSaveDialogMode =
    static_cast<FileDialogMode>(FILE_DIALOG_SAVE | FILE_DIALOG_OVERWRITEPROMPT_FLAG);

// Works on a copy, so calls can be nested and the argument stays as it was.
std::string StringReplace(const std::string& str, const std::string& from, const std::string& to) {
  std::string result = str;
  string_replace(result, from, to);
  return result;
}

// Shows a frame's source or text, with its angle brackets escaped, as a
// page of its own.
class Visitor : public CefStringVisitor {
 public:
  Visitor(CefRefPtr<CefBrowser> browser, std::string heading, std::string url)
      : browser_(browser), heading_(std::move(heading)), url_(std::move(url)) {}

  // The text arrives some time after the command ran, so the main frame is looked up again here
  // and may be gone by then.
  void Visit(const CefString& string) override {
    // "<b>" becomes "&lt;b>" and then "&lt;b&gt;". The second pass leaves the first one's output
    // alone, as "&lt;" holds no ">".
    const std::string escaped = StringReplace(StringReplace(string, "<", "&lt;"), ">", "&gt;");
    if (CefRefPtr<CefFrame> frame = browser_->GetMainFrame())
      frame->LoadString("<html><body bgcolor=\"white\">" + heading_ + "<pre>" + escaped + "</pre></body></html>", url_);
  }

 private:
  const CefRefPtr<CefBrowser> browser_;
  const std::string heading_;
  const std::string url_;

  IMPLEMENT_REFCOUNTING(Visitor);
};

void RunGetSourceTest(CefRefPtr<CefBrowser> browser) {
  if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
    frame->GetSource(new Visitor(browser, "Source:", "http://tests/getsource"));
}

void RunGetTextTest(CefRefPtr<CefBrowser> browser) {
  if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
    frame->GetText(new Visitor(browser, "Text:", "http://tests/gettext"));
}

// Lists the plugins; the page is shown once the framework drops the
// visitor, after the last plugin.
class PluginVisitor : public CefWebPluginInfoVisitor {
 public:
  explicit PluginVisitor(CefRefPtr<CefBrowser> browser)
      : browser_(browser),
        html_("<html><head><title>Plugin Info Test</title></head><body bgcolor=\"white\">\n"
              "<b>Installed plugins:</b>") {}

  // The destructor is the end-of-list signal: no plugin count is checked, and with no plugins at
  // all the page still appears, with just its heading.
  ~PluginVisitor() override {
    html_ += "\n</body></html>";
    if (CefRefPtr<CefFrame> frame = browser_->GetMainFrame())
      frame->LoadString(html_, "http://tests/plugin_info");
  }

  bool Visit(CefRefPtr<CefWebPluginInfo> info, int, int) override {
    html_ += "\n<br/><br/>Name: " + info->GetName().ToString() + "\n<br/>Description: " +
             info->GetDescription().ToString() + "\n<br/>Version: " + info->GetVersion().ToString() +
             "\n<br/>Path: " + info->GetPath().ToString();
    // True asks for the next plugin; false would end the listing early.
    return true;
  }

 private:
  const CefRefPtr<CefBrowser> browser_;
  std::string html_;

  IMPLEMENT_REFCOUNTING(PluginVisitor);
};

void RunPluginInfoTest(CefRefPtr<CefBrowser> browser) { CefVisitWebPluginInfo(new PluginVisitor(browser)); }

void RunRequestTest(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://tests/request");
  const std::string data = "arg1=val1&arg2=val2";
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  // The size is the 19 characters of the text, without the terminating NUL.
  element->SetToBytes(data.size(), data.data());
  CefRefPtr<CefPostData> post_data = CefPostData::Create();
  post_data->AddElement(element);
  request->SetPostData(post_data);
  request->SetHeaderMap({{"X-My-Header", "My Header Value"}});
  if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
    frame->LoadRequest(request);
}

// Reads the present level and adds to it, so repeated commands build up: from 1.0, zooming in
// gives 1.5 and zooming out again gives 1.0. The level can be read only on the UI thread, hence
// the hop.
void ModifyZoom(CefRefPtr<CefBrowser> browser, double delta) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(ModifyZoom, browser, delta));
    return;
  }
  browser->GetHost()->SetZoomLevel(browser->GetHost()->GetZoomLevel() + delta);
}

void PromptFPS(CefRefPtr<CefBrowser> browser) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(PromptFPS, browser));
    return;
  }
  // The present rate is the prompt's default text, so the user starts from the value in force.
  Prompt(browser, "FPS", "Enter FPS", std::to_string(browser->GetHost()->GetWindowlessFrameRate()));
}

void BeginTracing() {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(BeginTracing));
    return;
  }
  // The null callback means that nothing here is told when tracing has actually begun.
  CefBeginTracing(CefString(), nullptr);
}

// The download path for `file_name`, or the bare name when there is none.
std::string DefaultSavePath(const std::string& file_name) {
  MainContext* context = MainContext::Get();
  // The main context may be absent, which is treated like an empty download path: "trace.txt" is
  // then offered without a folder.
  const std::string path = context ? context->GetDownloadPath(file_name) : std::string();
  return path.empty() ? file_name : path;
}

// Asks where to save a file, offering the download path of `file_name`.
void RunSaveDialog(CefRefPtr<CefBrowser> browser, const std::string& file_name,
                   const std::vector<CefString>& accept_filters, CefRefPtr<CefRunFileDialogCallback> callback) {
  browser->GetHost()->RunFileDialog(kSaveDialogMode, CefString(), DefaultSavePath(file_name), accept_filters, 0,
                                    callback);
}

// Asks where to save the trace, then ends tracing into that file.
class EndTracingClient : public CefEndTracingCallback, public CefRunFileDialogCallback {
 public:
  explicit EndTracingClient(CefRefPtr<CefBrowser> browser) : browser_(browser) {}

  void RunDialog() { RunSaveDialog(browser_, "trace.txt", {}, this); }

  // Tracing must end even when the dialog is cancelled, or it would go on running. In that case no
  // callback is passed, so no alert follows; otherwise this object is passed on and reports the
  // file.
  void OnFileDialogDismissed(int, const std::vector<CefString>& file_paths) override {
    if (file_paths.empty())
      CefEndTracing(CefString(), nullptr);
    else
      CefEndTracing(file_paths.front(), this);
  }

  void OnEndTracingComplete(const CefString& tracing_file) override {
    Alert(browser_, "File \"" + tracing_file.ToString() + "\" saved successfully.");
  }

 private:
  const CefRefPtr<CefBrowser> browser_;

  IMPLEMENT_REFCOUNTING(EndTracingClient);
};

void EndTracing(CefRefPtr<CefBrowser> browser) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(EndTracing, browser));
    return;
  }
  // RunDialog hands out `this` as a callback, so a reference is held first. Without it, the
  // release of a temporary reference during the call could destroy the object while its method
  // runs.
  CefRefPtr<EndTracingClient> client = new EndTracingClient(browser);
  client->RunDialog();
}

// Asks where to save the PDF, then prints the page into that file.
class PdfClient : public CefPdfPrintCallback, public CefRunFileDialogCallback {
 public:
  explicit PdfClient(CefRefPtr<CefBrowser> browser) : browser_(browser) {}

  void RunDialog() { RunSaveDialog(browser_, "output.pdf", {".pdf"}, this); }

  // A cancelled dialog ends the chain with nothing printed. The frame is checked as well, since
  // the page may have gone while the dialog was open and the footer needs its address.
  void OnFileDialogDismissed(int, const std::vector<CefString>& file_paths) override {
    CefRefPtr<CefFrame> frame = browser_->GetMainFrame();
    if (file_paths.empty() || !frame)
      return;
    CefPdfPrintSettings settings;
    settings.header_footer_enabled = 1;
    settings.header_footer_url = frame->GetURL();
    browser_->GetHost()->PrintToPDF(file_paths.front(), settings, this);
  }

  // Unlike the trace, a PDF can report failure, so both outcomes lead to an alert.
  void OnPdfPrintFinished(const CefString& path, bool ok) override {
    Alert(browser_, "File \"" + path.ToString() + "\" " + (ok ? "saved successfully." : "failed to save."));
  }

 private:
  const CefRefPtr<CefBrowser> browser_;

  IMPLEMENT_REFCOUNTING(PdfClient);
};

void PrintToPDF(CefRefPtr<CefBrowser> browser) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefPostTask(TID_UI, base::Bind(PrintToPDF, browser));
    return;
  }
  CefRefPtr<PdfClient> client = new PdfClient(browser);
  client->RunDialog();
}

void OpenNewWindow(CefRefPtr<CefBrowser> browser) {
  RootWindowConfig config;
  config.with_controls = true;
  // The new window takes over the rendering mode of the browser the command came from, windowed or
  // off-screen.
  config.with_osr = browser->GetHost()->IsWindowRenderingDisabled();
  MainContext::Get()->GetRootWindowManager()->CreateRootWindow(config);
}

// The script runs inside the page, so the popup is opened by the page itself and takes the
// browser's normal popup route, unlike OpenNewWindow, which asks the window manager directly.
void OpenPopup(CefRefPtr<CefBrowser> browser) {
  if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
    frame->ExecuteJavaScript("window.open('http://www.bing.com');", "about:blank", 0);
}

// Root windows are looked up on the main loop, which need not be the UI thread, so this function
// checks the loop and not TID_UI. The lambda holds a browser reference until it runs.
void PromptDSF(CefRefPtr<CefBrowser> browser) {
  MainMessageLoop* loop = MainMessageLoop::Get();
  if (!loop)
    return;
  if (!loop->RunsTasksOnCurrentThread()) {
    loop->PostClosure([browser] { PromptDSF(browser); });
    return;
  }
  scoped_refptr<RootWindow> root_window = RootWindow::GetForBrowser(browser->GetIdentifier());
  if (!root_window)
    return;
  // A stream drops trailing zeros: a factor of 1.5 is offered as "1.5", where std::to_string would
  // give "1.500000".
  std::ostringstream value;
  value << root_window->GetDeviceScaleFactor();
  Prompt(browser, "DSF", "Enter Device Scale Factor", value.str());
}

}  // namespace

// The null check here covers all the commands below, which use the browser without testing it
// again. They do test the main frame, which can be missing while the browser still exists.
void RunTest(CefRefPtr<CefBrowser> browser, int id) {
  if (!browser)
    return;
  switch (id) {
    case kTestGetSource:
      RunGetSourceTest(browser);
      break;
    case kTestGetText:
      RunGetTextTest(browser);
      break;
    case kTestOtherTests:
      if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
        frame->LoadURL("http://tests/other_tests");
      break;
    case kTestPluginInfo:
      RunPluginInfoTest(browser);
      break;
    case kTestWindowNew:
      OpenNewWindow(browser);
      break;
    case kTestWindowPopup:
      OpenPopup(browser);
      break;
    case kTestPrint:
      browser->GetHost()->Print();
      break;
    case kTestRequest:
      RunRequestTest(browser);
      break;
    case kTestTracingBegin:
      BeginTracing();
      break;
    case kTestTracingEnd:
      EndTracing(browser);
      break;
    case kTestZoomIn:
      ModifyZoom(browser, kZoomStep);
      break;
    case kTestZoomOut:
      ModifyZoom(browser, -kZoomStep);
      break;
    case kTestZoomReset:
      // A reset does not depend on the present level, so it does without ModifyZoom and its thread
      // hop.
      browser->GetHost()->SetZoomLevel(0.0);
      break;
    case kTestSetFps:
      PromptFPS(browser);
      break;
    case kTestSetScaleFactor:
      PromptDSF(browser);
      break;
    case kTestPrintToPdf:
      PrintToPDF(browser);
      break;
    default:
      break;
  }
}

void Alert(CefRefPtr<CefBrowser> browser, const std::string& message) {
  // An extension's page has no alert of its own; the active browser shows it.
  if (browser && browser->GetHost() && browser->GetHost()->GetExtension()) {
    // Without a context, a manager or an active browser, the browser becomes null and the frame
    // check below drops the message.
    RootWindowManager* manager = MainContext::Get() ? MainContext::Get()->GetRootWindowManager() : nullptr;
    browser = manager ? manager->GetActiveBrowser() : nullptr;
  }
  CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
  if (!frame)
    return;
  // The message stands inside a single-quoted script literal, so it is escaped for that quote: the
  // apostrophe in "it's" would otherwise end the literal and break the call.
  frame->ExecuteJavaScript("alert('" + EscapeJsString(message, '\'') + "');", frame->GetURL(), 0);
}

// Builds the text in a fixed order, and a section without content gets no title. A plain GET
// without headers gives just two lines, "URL: ..." and "Method: GET". Callers that put the text in
// a page must escape it themselves.
std::string DumpRequestContents(CefRefPtr<CefRequest> request) {
  std::stringstream dump;
  dump << "URL: " << request->GetURL().ToString();
  dump << "\nMethod: " << request->GetMethod().ToString();
  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  if (!headers.empty()) {
    dump << "\nHeaders:";
    // The map can hold a name more than once; each entry gets its own line.
    for (const auto& [name, value] : headers)
      dump << "\n\t" << name.ToString() << ": " << value.ToString();
  }
  CefRefPtr<CefPostData> post_data = request->GetPostData();
  if (post_data && post_data->GetElementCount() > 0) {
    dump << "\nPost Data:";
    CefPostData::ElementVector elements;
    post_data->GetElements(elements);
    for (const auto& element : elements) {
      // Post data may mix raw bytes and files. A file is shown by its path, without being read,
      // and an element of another type adds nothing.
      if (element->GetType() == CefPostDataElement::PDE_TYPE_BYTES) {
        dump << "\n\tBytes: ";
        if (element->GetBytesCount() == 0) {
          dump << "(empty)";
        } else {
          // The string is sized before GetBytes fills it. It is written by its length, so NUL
          // bytes inside the data do not cut the output short.
          std::string bytes(element->GetBytesCount(), '\0');
          element->GetBytes(bytes.size(), bytes.data());
          dump << bytes;
        }
      } else if (element->GetType() == CefPostDataElement::PDE_TYPE_FILE) {
        dump << "\n\tFile: " << element->GetFile().ToString();
      }
    }
  }
  return dump.str();
}

}  // namespace test_runner
}  // namespace client
