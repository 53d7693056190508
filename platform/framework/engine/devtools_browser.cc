/*
 * Presents WebKit's inspector as a browser of the framework, with a single frame that ignores
 * loads, edits and scripts. Open connects to the inspector's signals and shows it; when WebKit
 * asks for a window, the inspector's view is placed in a host, the client hears of the new
 * browser, and a posted task reports a finished load. Closing comes from CloseBrowser or from the
 * inspector itself, and both end in Destroy, which runs its course once, guarded by closed_.
 * Browser and frame hold references to each other until then.
 */
#include "platform/framework/engine/devtools_browser.h"

#include <webkit2/webkit2.h>

#include <atomic>
#include <climits>

#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/ipc/protocol.h"

namespace cef_engine {
namespace {

// WebKit's page identifiers count up from 1; the developer tools count down
// from the top, so the two never meet.
int NextIdentifier() {
  // The first browser gets 2147483647 and the next 2147483646; being atomic, the counter gives no
  // number twice even across threads.
  static std::atomic<int> next{INT_MAX};
  return next--;
}

// The one frame of the developer tools: the inspector's page, which takes
// no loads or scripts of the framework's.
class DevToolsFrame : public CefFrame {
 public:
  DevToolsFrame(CefRefPtr<DevToolsBrowser> browser, std::string url)
      : browser_(browser), identifier_(ipc::MainFrameIdentifier(browser->GetIdentifier())), url_(std::move(url)) {}

  // A client may keep the frame after the close; it then reports itself invalid but can still be
  // asked for its address and identifier.
  bool IsValid() override { return !browser_->IsClosed(); }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override { Visit(visitor); }
  void GetText(CefRefPtr<CefStringVisitor> visitor) override { Visit(visitor); }
  void LoadURL(const CefString&) override {}
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadString(const CefString&, const CefString&) override {}
  void ExecuteJavaScript(const CefString&, const CefString&, int) override {}
  bool IsMain() override { return true; }
  bool IsFocused() override { return true; }
  CefString GetName() override { return CefString(); }
  int64_t GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }

 private:
  // The visitor gets an empty string rather than no answer, and from a posted task, so it is not
  // called from within GetSource or GetText.
  static void Visit(CefRefPtr<CefStringVisitor> visitor) {
    if (visitor)
      CefPostTask(TID_UI, base::Closure([visitor] { visitor->Visit(CefString()); }));
  }

  // The browser lets its frame go when it closes.
  const CefRefPtr<DevToolsBrowser> browser_;
  const int64_t identifier_;
  const std::string url_;

  IMPLEMENT_REFCOUNTING(DevToolsFrame);
};

}  // namespace

DevToolsBrowser::DevToolsBrowser(WebKitWebInspector* inspector, const CefWindowInfo& window_info,
                                 CefRefPtr<CefClient> client, CefRefPtr<CefRequestContext> request_context)
    : identifier_(NextIdentifier()),
      inspector_(WEBKIT_WEB_INSPECTOR(g_object_ref(inspector))),
      window_info_(window_info),
      client_(client),
      request_context_(request_context) {
  // The address is copied once and does not follow later navigation. The frame's address is
  // "inspector:" followed by it, or "inspector:" alone when WebKit knows none.
  const char* inspected = webkit_web_inspector_get_inspected_uri(inspector);
  // The frame reads the browser's identifier while it is being made, so identifier_ must already
  // be set.
  main_frame_ = new DevToolsFrame(this, std::string("inspector:") + (inspected ? inspected : ""));
}

CefRefPtr<DevToolsBrowser> DevToolsBrowser::Open(WebKitWebView* inspected, const CefWindowInfo& window_info,
                                                 CefRefPtr<CefClient> client,
                                                 CefRefPtr<CefRequestContext> request_context) {
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(inspected);
  CefRefPtr<DevToolsBrowser> browser = new DevToolsBrowser(inspector, window_info, client, request_context);
  // The handlers get a bare pointer. The frame's reference keeps the browser alive behind it until
  // Destroy, which disconnects them before letting the frame go.
  g_signal_connect(inspector, "open-window", G_CALLBACK(OpenWindow), browser.get());
  g_signal_connect(inspector, "attach", G_CALLBACK(Attach), browser.get());
  g_signal_connect(inspector, "bring-to-front", G_CALLBACK(BringToFront), browser.get());
  g_signal_connect(inspector, "closed", G_CALLBACK(Closed), browser.get());
  // Comes after the connections, since showing the inspector is what makes WebKit ask for a
  // window.
  webkit_web_inspector_show(inspector);
  return browser;
}

// The inspector's signals ------------------------------------------------------

int DevToolsBrowser::OpenWindow(WebKitWebInspector*, void* self) {
  static_cast<DevToolsBrowser*>(self)->OnOpenWindow();
  // TRUE tells WebKit that the window is taken care of, so it does not open one itself.
  return TRUE;
}

// The developer tools keep a window of their own.
int DevToolsBrowser::Attach(WebKitWebInspector*, void*) { return TRUE; }

int DevToolsBrowser::BringToFront(WebKitWebInspector*, void* self) {
  static_cast<DevToolsBrowser*>(self)->Present();
  return TRUE;
}

void DevToolsBrowser::Closed(WebKitWebInspector*, void* self) {
  auto* browser = static_cast<DevToolsBrowser*>(self);
  // What ends before it opened is the inspector's last window, whose close
  // WebKit reports late.
  if (browser->view_ || browser->host_.own_window)
    browser->Destroy();
}

// ------------------------------------------------------------------------------

void DevToolsBrowser::OnOpenWindow() {
  GtkWidget* widget = GTK_WIDGET(webkit_web_inspector_get_web_view(inspector_));
  // A repeated request must not make a second host or announce the browser twice, and a closed
  // browser must not get a window again.
  if (closed_ || !widget || view_ || host_.own_window)
    return;
  host_ = HostWidget(window_info_, widget);
  view_ = host_.view;
  gtk_widget_show(widget);
  if (CefRefPtr<CefLifeSpanHandler> life_span = client_ ? client_->GetLifeSpanHandler() : nullptr)
    life_span->OnAfterCreated(this);
  // After the client has had its say about the new browser.
  CefRefPtr<DevToolsBrowser> self(this);
  // The task holds a reference, so the browser outlives the wait even if the client closes it in
  // OnAfterCreated; ReportLoad then finds it closed and stays silent.
  CefPostTask(TID_UI, base::Closure([self] { self->ReportLoad(); }));
}

void DevToolsBrowser::ReportLoad() {
  CefRefPtr<CefLoadHandler> load = client_ && !closed_ ? client_->GetLoadHandler() : nullptr;
  if (!load)
    return;
  // The whole load is told in one go: loading, start, end, idle. The 200 is a fixed status, not
  // one that came from a server, and going back or forward is never offered.
  load->OnLoadingStateChange(this, true, false, false);
  load->OnLoadStart(this, main_frame_, TT_EXPLICIT);
  load->OnLoadEnd(this, main_frame_, 200);
  load->OnLoadingStateChange(this, false, false, false);
}

void DevToolsBrowser::Show() {
  // WebKit asks for the window to come to the front.
  if (!closed_)
    webkit_web_inspector_show(inspector_);
}

void DevToolsBrowser::Present() {
  GtkWidget* widget = GTK_WIDGET(webkit_web_inspector_get_web_view(inspector_));
  GtkWidget* window = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  // For a widget not yet in a window, GTK returns its topmost ancestor, which need not be a
  // window; the check keeps the cast below valid.
  if (window && gtk_widget_is_toplevel(window))
    gtk_window_present(GTK_WINDOW(window));
}

// The argument is ignored, so the client's DoClose is asked even for a forced close. The work is
// posted, which lets this be called from other threads.
void DevToolsBrowser::CloseBrowser(bool) {
  CefRefPtr<DevToolsBrowser> self(this);
  CefPostTask(TID_UI, base::Closure([self] {
    // Checked when the task runs, as an earlier task or the inspector may have closed the browser
    // since the call.
    if (self->closed_)
      return;
    CefRefPtr<CefLifeSpanHandler> life_span = self->client_ ? self->client_->GetLifeSpanHandler() : nullptr;
    // A client that answers true closes its window itself; the developer
    // tools go with the window's view.
    if (!life_span || !life_span->DoClose(self))
      self->Destroy();
  }));
}

void DevToolsBrowser::Destroy() {
  if (closed_)
    return;
  // Set before anything else, so that a call coming back here from WebKit or the client during the
  // steps below returns at once.
  closed_ = true;
  CefRefPtr<DevToolsBrowser> self(this);  // The client may drop the last other reference.
  // Disconnected before the inspector is closed, or its "closed" signal would reach this object in
  // the middle of its own teardown.
  g_signal_handlers_disconnect_by_data(inspector_, this);
  webkit_web_inspector_close(inspector_);
  // WebKit has let the inspector's page go; it goes with its place.
  EndWidgetHost(host_);
  view_ = nullptr;
  // Gives back the reference taken in the constructor; the inspector must not be used from here
  // on, which is why other methods test closed_ first.
  g_object_unref(inspector_);
  CefRefPtr<CefFrame> frame;
  {
    // The lock covers the swap alone. The frame is released at the end of the method, outside the
    // lock, since that may run its destructor.
    std::lock_guard<std::mutex> lock(frame_mutex_);
    frame.swap(main_frame_);
  }
  CefRefPtr<CefClient> client;
  // The client is taken out before its last call, so the browser no longer holds it when
  // OnBeforeClose runs.
  client.swap(client_);
  if (CefRefPtr<CefLifeSpanHandler> life_span = client ? client->GetLifeSpanHandler() : nullptr)
    life_span->OnBeforeClose(this);
}

void DevToolsBrowser::SetFocus(bool focus) {
  CefRefPtr<DevToolsBrowser> self(this);
  // Only gaining focus has an effect; a request to lose it is posted and then does nothing.
  CefPostTask(TID_UI, base::Closure([self, focus] {
    GtkWidget* widget = self->closed_ ? nullptr : GTK_WIDGET(webkit_web_inspector_get_web_view(self->inspector_));
    if (focus && widget)
      gtk_widget_grab_focus(widget);
  }));
}

// Null once Destroy has taken the frame. The lock allows calls from other threads while that
// happens.
CefRefPtr<CefFrame> DevToolsBrowser::GetMainFrame() {
  std::lock_guard<std::mutex> lock(frame_mutex_);
  return main_frame_;
}

CefRefPtr<CefFrame> DevToolsBrowser::GetFrame(int64_t identifier) {
  CefRefPtr<CefFrame> main = GetMainFrame();
  return main && identifier == main->GetIdentifier() ? main : nullptr;
}

void DevToolsBrowser::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
  // Worked out from the browser's identifier, not read from the frame, so it needs no lock.
  // Assigning replaces whatever the caller's list held.
  identifiers.assign(1, ipc::MainFrameIdentifier(identifier_));
}

void DevToolsBrowser::PrintToPDF(const CefString& path, const CefPdfPrintSettings&,
                                 CefRefPtr<CefPdfPrintCallback> callback) {
  // The inspector's page is not WebKit's to print.
  if (callback)
    CefPostTask(TID_UI, base::Closure([callback, path] { callback->OnPdfPrintFinished(path, false); }));
}

void DevToolsBrowser::RunFileDialog(FileDialogMode, const CefString&, const CefString&, const std::vector<CefString>&,
                                    int selected, CefRefPtr<CefRunFileDialogCallback> callback) {
  // No dialog is shown: the callback hears of a dismissal with no files and gets back the filter
  // index it passed in. It is posted so that it does not run inside this call.
  if (callback)
    CefPostTask(TID_UI, base::Closure([callback, selected] { callback->OnFileDialogDismissed(selected, {}); }));
}

}  // namespace cef_engine
