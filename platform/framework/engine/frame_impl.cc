/*
 * Carries calls made on a frame from any thread to the browser that owns it. Each call takes a
 * counted reference to the browser under the lock, then works without the lock: it posts a task to
 * the UI thread or sends the page a message that names the frame by its identifier. Detach clears
 * the pointer, and calls that come later find null and give up.
 */
#include "platform/framework/engine/frame_impl.h"

#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/ipc/protocol.h"

namespace cef_engine {

FrameImpl::FrameImpl(BrowserImpl* browser, int64_t identifier, int64_t parent_identifier, const std::string& name)
    : identifier_(identifier), parent_identifier_(parent_identifier), browser_(browser), name_(name) {}

// The reference is counted while the mutex is held, so Detach cannot slip in between reading the
// pointer and counting it. browser_ itself holds no reference, so Detach must run before the
// browser is destroyed.
CefRefPtr<BrowserImpl> FrameImpl::Browser() {
  std::lock_guard<std::mutex> lock(mutex_);
  return browser_;
}

bool FrameImpl::IsValid() { return Browser() != nullptr; }

void FrameImpl::ReadDocument(uint32_t kind, CefRefPtr<CefStringVisitor> visitor) {
  CefRefPtr<BrowserImpl> browser = Browser();
  if (!browser || !visitor)
    return;
  const ipc::Message question = ipc::MessageWriter(kind).Int64(identifier_).Take();
  // The closure's references keep the browser and the visitor alive until the task runs, even when
  // the frame is detached meanwhile.
  CefPostTask(TID_UI, base::Closure([browser, question, visitor] {
    browser->AskPage(question, [visitor](const std::string& answer) { visitor->Visit(answer); });
  }));
}

void FrameImpl::GetSource(CefRefPtr<CefStringVisitor> visitor) { ReadDocument(ipc::kGetSource, visitor); }

void FrameImpl::GetText(CefRefPtr<CefStringVisitor> visitor) { ReadDocument(ipc::kGetText, visitor); }

void FrameImpl::LoadURL(const CefString& url) {
  CefRefPtr<BrowserImpl> browser = Browser();
  if (!browser)
    return;
  // A sub-frame is loaded by the page's process, which finds it by identifier; only the main frame
  // goes through LoadMainFrame.
  if (!IsMain()) {
    browser->SendToPage(ipc::MessageWriter(ipc::kLoadUrl).Int64(identifier_).String(url.ToString()).Take());
    return;
  }
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  CefPostTask(TID_UI, base::Closure([browser, request] { browser->LoadMainFrame(request); }));
}

void FrameImpl::LoadRequest(CefRefPtr<CefRequest> request) {
  CefRefPtr<BrowserImpl> browser = Browser();
  if (!request || !browser || !IsMain())
    return;
  // The task gets a request of its own, so the caller may change its URL, method or headers after
  // this returns. What is not passed to Set here is not carried over.
  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  CefRefPtr<CefRequest> copy = CefRequest::Create();
  copy->Set(request->GetURL(), request->GetMethod(), request->GetPostData(), headers);
  CefPostTask(TID_UI, base::Closure([browser, copy] { browser->LoadMainFrame(copy); }));
}

void FrameImpl::LoadString(const CefString& string_val, const CefString& url) {
  CefRefPtr<BrowserImpl> browser = Browser();
  if (!browser || !IsMain())
    return;
  // Owned strings, because the caller's may be gone when the task runs.
  const std::string html = string_val.ToString();
  const std::string address = url.ToString();
  CefPostTask(TID_UI, base::Closure([browser, html, address] { browser->LoadMainFrameString(html, address); }));
}

void FrameImpl::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  if (CefRefPtr<BrowserImpl> browser = Browser()) {
    browser->SendToPage(ipc::MessageWriter(ipc::kExecuteJavaScript)
                            .Int64(identifier_)
                            .String(code.ToString())
                            .String(script_url.ToString())
                            .Int32(start_line)
                            .Take());
  }
}

// The closure keeps the bare pointer, so `command` must outlive the task; the callers in the
// header pass string literals.
void FrameImpl::EditingCommand(const char* command) {
  // WebKit's editing commands act on the page's focused frame, as the
  // desktop's edit menu does.
  if (CefRefPtr<BrowserImpl> browser = Browser())
    CefPostTask(TID_UI, base::Closure([browser, command] { browser->ExecuteEditingCommand(command); }));
}

bool FrameImpl::IsFocused() {
  CefRefPtr<BrowserImpl> browser = Browser();
  // Compares addresses: another object with the same identifier would not count as this frame.
  return browser && browser->GetFocusedFrame().get() == this;
}

CefString FrameImpl::GetName() {
  std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

CefRefPtr<CefFrame> FrameImpl::GetParent() {
  CefRefPtr<BrowserImpl> browser = Browser();
  // Identifier 0 means no parent. The parent is looked up at each call, so a frame never keeps its
  // parent alive.
  return browser && parent_identifier_ ? browser->GetFrame(parent_identifier_) : nullptr;
}

CefString FrameImpl::GetURL() {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() { return Browser(); }

// Both change under one lock, but GetURL and GetName lock separately, so a reader on another
// thread may pair an old address with a new name.
void FrameImpl::SetDocument(const std::string& url, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  url_ = url;
  name_ = name;
}

// A call that already holds its reference still finishes with it.
void FrameImpl::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  browser_ = nullptr;
}

}  // namespace cef_engine
