#include "platform/framework/renderer/renderer_frame.h"

#include "include/cef_request.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/framework/renderer/page_bindings.h"
#include "platform/framework/renderer/renderer_browser.h"
#include "platform/framework/renderer/renderer_process.h"
#include "platform/framework/renderer/v8_context_stack.h"
#include "platform/framework/renderer/v8_exception_impl.h"
#include "platform/text/url.h"

namespace cef_internal {

RendererFrame::RendererFrame(CefRefPtr<RendererBrowser> browser,
                             int64_t identifier,
                             int64_t parent_identifier,
                             const std::string& name)
    : browser_(browser), identifier_(identifier), parent_identifier_(parent_identifier), name_(name) {}

RendererFrame::~RendererFrame() = default;

RendererProcess* RendererFrame::process() const {
  return browser_ && browser_->OnRendererThread() ? browser_->process() : nullptr;
}

void RendererFrame::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  if (visitor && process())
    visitor->Visit(html_);
}

void RendererFrame::GetText(CefRefPtr<CefStringVisitor> visitor) {
  if (visitor && process())
    visitor->Visit(document_.text);
}

void RendererFrame::LoadURL(const CefString& url) {
  if (process())
    SendNavigate(platform::url::Resolve(url_, url.ToString()));
}

void RendererFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  if (process() && context_)
    RunScript(code.ToString(), script_url.ToString(), start_line);
}

bool RendererFrame::IsFocused() {
  CefRefPtr<CefFrame> focused = browser_ ? browser_->GetFocusedFrame() : nullptr;
  return focused.get() == this;
}

CefRefPtr<CefFrame> RendererFrame::GetParent() {
  return browser_ && !IsMain() ? browser_->GetFrame(parent_identifier_) : nullptr;
}

CefRefPtr<CefBrowser> RendererFrame::GetBrowser() { return browser_; }

void RendererFrame::Commit(const std::string& url, const std::string& html, int http_status_code) {
  RendererProcess* renderer = process();
  if (!renderer)
    return;
  ReleaseContext();
  browser_->RemoveFrame(identifier_, true);
  url_ = url;
  html_ = html;
  title_.clear();
  document_ = ScanHtml(html);
  context_ = new V8ContextImpl(renderer->context_group(), browser_, this);
  CefRefPtr<CefRenderProcessHandler> handler = renderer->handler();
  {
    ContextScope scope(context_, true);
    InstallPageBindings(this, context_);
    handler->OnContextCreated(browser_, this, context_);
  }
  CefRefPtr<CefLoadHandler> load_handler = handler->GetLoadHandler();
  if (load_handler)
    load_handler->OnLoadStart(browser_, this, TT_EXPLICIT);
  RunItems();
  if (load_handler)
    load_handler->OnLoadEnd(browser_, this, http_status_code);
  if (RendererProcess* still = process())
    still->Send(ipc::MessageWriter(ipc::kDocumentLoaded).Int32(browser_->GetIdentifier()).Int64(identifier_).Take());
}

void RendererFrame::RunItems() {
  const CefRefPtr<V8ContextImpl> context = context_;
  for (const HtmlItem& item : document_.items) {
    // A script may have ended this document (its frame detached by the
    // handler, say); the rest of it does not run then.
    RendererProcess* renderer = process();
    if (!renderer || context_ != context)
      return;
    switch (item.kind) {
      case HtmlItem::kTitle:
        SetTitle(item.text);
        break;
      case HtmlItem::kScript:
        if (item.src.empty()) {
          RunScript(item.text, url_, item.line);
        } else {
          const std::string src = platform::url::Resolve(url_, item.src);
          if (std::optional<std::string> code = FetchScript(src))
            RunScript(*code, src, 1);
        }
        break;
      case HtmlItem::kFrame:
        renderer->Send(ipc::MessageWriter(ipc::kLoadSubframe)
                           .Int32(browser_->GetIdentifier())
                           .Int64(identifier_)
                           .String(platform::url::Resolve(url_, item.src))
                           .String(item.name)
                           .Take());
        break;
    }
  }
}

ipc::MessageWriter RendererFrame::NewRequest(uint32_t kind, int32_t request_id) const {
  ipc::MessageWriter writer(kind);
  writer.Int32(request_id).Int32(browser_->GetIdentifier()).Int64(identifier_);
  return writer;
}

std::optional<std::string> RendererFrame::FetchScript(const std::string& url) {
  RendererProcess* renderer = process();
  const int32_t request_id = renderer->NextRequestId();
  std::optional<ipc::Message> reply =
      renderer->SendAndWait(request_id, NewRequest(ipc::kFetchResource, request_id).String(url).Take());
  if (!reply)
    return std::nullopt;
  ipc::MessageReader reader(*reply);
  int32_t id, status;
  std::string mime_type, body;
  if (!reader.Int32(id) || !reader.Int32(status) || !reader.String(mime_type) || !reader.String(body) || status < 200 ||
      status > 299)
    return std::nullopt;
  return body;
}

void RendererFrame::RunScript(const std::string& code, const std::string& url, int start_line) {
  CefRefPtr<V8ContextImpl> context = context_;
  JSValueRef exception = nullptr;
  context->Evaluate(code, url, start_line, &exception);
  if (exception)
    ReportException(exception, code, start_line);
}

void RendererFrame::ReportException(JSValueRef exception, const std::string& code, int start_line) {
  CefRefPtr<V8ContextImpl> context = context_;
  RendererProcess* renderer = process();
  if (!renderer || !context || !context->IsValid())
    return;
  CefRefPtr<V8ExceptionImpl> error = V8ExceptionImpl::Create(context->js(), exception, code, start_line);
  CefRefPtr<CefV8StackTrace> stack = V8StackTraceImpl::FromException(context->js(), exception);
  const std::string source = error->GetScriptResourceName().ToString();
  AddConsoleMessage(LOGSEVERITY_ERROR, error->GetMessage().ToString(), source, error->GetLineNumber());
  ContextScope scope(context, true);
  renderer->handler()->OnUncaughtException(browser_, this, context, error, stack);
}

void RendererFrame::ReleaseContext() {
  if (!context_)
    return;
  // What the handler sends while the context goes (a router's cancels)
  // speaks for the renderer, not for the leaving page.
  navigating_away_ = false;
  CefRefPtr<V8ContextImpl> context = context_;
  if (RendererProcess* renderer = process()) {
    ContextScope scope(context, true);
    renderer->handler()->OnContextReleased(browser_, this, context);
  }
  context_ = nullptr;
  context->Invalidate();
}

void RendererFrame::Detach() {
  ReleaseContext();
  browser_ = nullptr;
}

void RendererFrame::SetTitle(const std::string& title) {
  if (title == title_)
    return;
  title_ = title;
  RendererProcess* renderer = process();
  if (renderer && IsMain())
    renderer->Send(ipc::MessageWriter(ipc::kTitleChanged).Int32(browser_->GetIdentifier()).String(title).Take());
}

void RendererFrame::Navigate(const std::string& url, cef_navigation_type_t type) {
  RendererProcess* renderer = process();
  if (!renderer)
    return;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  request->SetResourceType(IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME);
  request->SetTransitionType(type == NAVIGATION_RELOAD ? TT_RELOAD : TT_LINK);
  if (!renderer->handler()->OnBeforeNavigation(browser_, this, request, type, false))
    SendNavigate(url);
}

void RendererFrame::SendNavigate(const std::string& url) {
  navigating_away_ = true;
  process()->Send(
      ipc::MessageWriter(ipc::kNavigate).Int32(browser_->GetIdentifier()).Int64(identifier_).String(url).Take());
}

void RendererFrame::OpenPopup(const std::string& url, const std::string& target_name) {
  if (RendererProcess* renderer = process())
    renderer->Send(ipc::MessageWriter(ipc::kOpenPopup)
                       .Int32(browser_->GetIdentifier())
                       .Int64(identifier_)
                       .String(url)
                       .String(target_name)
                       .Take());
}

void RendererFrame::AddConsoleMessage(cef_log_severity_t level,
                                      const std::string& message,
                                      const std::string& source,
                                      int line) {
  if (RendererProcess* renderer = process())
    renderer->Send(ipc::MessageWriter(ipc::kConsoleMessage)
                       .Int32(browser_->GetIdentifier())
                       .Int64(identifier_)
                       .Int32(level)
                       .String(message)
                       .String(source)
                       .Int32(line)
                       .Take());
}

std::optional<RendererFrame::DialogResult> RendererFrame::RunDialog(cef_jsdialog_type_t dialog_type,
                                                                    const std::string& message,
                                                                    const std::string& default_prompt_text) {
  RendererProcess* renderer = process();
  if (!renderer)
    return std::nullopt;
  const int32_t request_id = renderer->NextRequestId();
  std::optional<ipc::Message> reply = renderer->SendAndWait(request_id, NewRequest(ipc::kRunDialog, request_id)
                                                                            .Int32(dialog_type)
                                                                            .String(message)
                                                                            .String(default_prompt_text)
                                                                            .String(platform::url::Origin(url_))
                                                                            .Take());
  if (!reply)
    return std::nullopt;
  ipc::MessageReader reader(*reply);
  int32_t id;
  DialogResult result;
  if (!reader.Int32(id) || !reader.Bool(result.success) || !reader.String(result.user_input))
    return std::nullopt;
  return result;
}

}  // namespace cef_internal
