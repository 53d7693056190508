/*
 * Keeps one WebKit frame and the script context of its present document in step. A new document
 * releases the old context, has a sub-frame's name and parent read, is announced to the browser
 * process, and only then reaches the handler with its new context. Scripts given to the frame run
 * in that context, and their uncaught errors go to the browser process and the handler; reading
 * markup or text and navigating go through the isolated world. One test covers both the thread and
 * whether the WebKit frame still exists.
 */
#include "platform/framework/renderer/renderer_frame.h"

#include <webkit2/webkit-web-extension.h>

#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/framework/renderer/focus_watcher.h"
#include "platform/framework/renderer/js_string.h"
#include "platform/framework/renderer/renderer_browser.h"
#include "platform/framework/renderer/renderer_process.h"
#include "platform/framework/renderer/v8_context_stack.h"
#include "platform/framework/renderer/v8_exception_impl.h"

// WebKit's newer accessor gives a JSCContext, which does not hand out the
// JSGlobalContextRef the V8-style values are built on.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace cef_internal {
namespace {

// The parentheses make each of these scripts an expression, so evaluating it yields the function
// itself for a later call.
constexpr char kReadSource[] =
    "(function() { return document.documentElement ? document.documentElement.outerHTML : ''; })";
constexpr char kReadText[] =
    "(function() { var root = document.body || document.documentElement; return root ? root.innerText : ''; })";
// The address arrives as an argument and is not spliced into the script, so quotes or backslashes
// in it need no escaping.
constexpr char kNavigate[] = "(function(url) { location.href = url; return ''; })";

JSValueRef Property(JSContextRef ctx, JSObjectRef object, const char* name) {
  return JSObjectGetProperty(ctx, object, JsString(name).get(), nullptr);
}

}  // namespace

RendererFrame::RendererFrame(CefRefPtr<RendererBrowser> browser, WebKitFrame* frame, int64_t identifier,
                             int64_t parent_identifier)
    : browser_(browser), frame_(frame), identifier_(identifier), parent_identifier_(parent_identifier) {
  // WebKit gets a bare pointer here, not a counted reference, so Detach has to withdraw it before
  // this object dies.
  g_object_weak_ref(G_OBJECT(frame_), FrameGone, this);
}

RendererFrame::~RendererFrame() { Detach(); }

// Also false once the WebKit frame or the page is gone, so code behind this test can use frame_.
bool RendererFrame::OnRendererThread() const { return frame_ && browser_ && browser_->OnRendererThread(); }

void RendererFrame::FrameGone(void* self, GObject*) {
  auto* frame = static_cast<RendererFrame*>(self);
  // Cleared first: the weak reference is already spent, so Detach must not withdraw it, and
  // handler calls made during the release find no frame to use.
  frame->frame_ = nullptr;
  // The removal below can drop the browser's reference to the frame; this one keeps it alive until
  // the method returns.
  CefRefPtr<RendererFrame> keep(frame);
  frame->ReleaseContext();
  if (frame->browser_)
    frame->browser_->RemoveFrame(frame->identifier_);
}

void RendererFrame::NewDocument() {
  if (!OnRendererThread())
    return;
  ReleaseContext();
  JSGlobalContextRef ctx =
      webkit_frame_get_javascript_context_for_script_world(frame_, webkit_script_world_get_default());
  // Runs before the announcement below, which carries the name and parent it finds.
  if (!IsMain())
    ReadPlace(ctx);
  // Kept for GetURL during this document's release, when WebKit's own record may be gone or
  // already name the next document.
  document_url_ = GetURL().ToString();
  // Sent before the handler is called, so whatever the handler sends from this frame follows the
  // announcement.
  browser_->Send(ipc::MessageWriter(ipc::kFrameDocument)
                     .Int64(identifier_)
                     .Int64(parent_identifier_)
                     .String(name_)
                     .String(document_url_)
                     .Take());
  context_ = new V8ContextImpl(ctx, browser_, this);
  WatchFocus(this, webkit_frame_get_javascript_context_for_script_world(
                       frame_, RendererProcess::Get()->isolated_world()));
  ContextScope scope(context_, true);
  RendererProcess::Get()->handler()->OnContextCreated(browser_, this, context_);
}

// When no frame of the page has the parent window, the earlier parent stays. A frame created under
// 1 whose window.parent belongs to frame 7 moves to 7; without a match it remains under 1.
void RendererFrame::ReadPlace(JSGlobalContextRef ctx) {
  JSObjectRef window = JSContextGetGlobalObject(ctx);
  name_ = ValueToCefString(ctx, Property(ctx, window, "name")).ToString();
  if (CefRefPtr<RendererFrame> parent = browser_->FrameWithWindow(ctx, Property(ctx, window, "parent")))
    parent_identifier_ = parent->GetIdentifier();
}

void RendererFrame::ReleaseContext() {
  if (!context_)
    return;
  // context_ stays set while the handler runs and is cleared before Invalidate, so the frame never
  // hands out an invalidated context; this reference keeps the object alive in between.
  CefRefPtr<V8ContextImpl> context = context_;
  if (RendererProcess* process = RendererProcess::Get()) {
    ContextScope scope(context, true);
    releasing_ = true;
    process->handler()->OnContextReleased(browser_, this, context);
    releasing_ = false;
  }
  context_ = nullptr;
  context->Invalidate();
}

// Can be called again: with no context and no frame_ left, nothing happens. The context goes
// first, so the handler can still use the WebKit frame.
void RendererFrame::Detach() {
  ReleaseContext();
  if (frame_)
    g_object_weak_unref(G_OBJECT(frame_), FrameGone, this);
  frame_ = nullptr;
}

void RendererFrame::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  if (visitor && OnRendererThread())
    visitor->Visit(CallInIsolatedWorld(kReadSource, std::string()));
}

void RendererFrame::GetText(CefRefPtr<CefStringVisitor> visitor) {
  if (visitor && OnRendererThread())
    visitor->Visit(CallInIsolatedWorld(kReadText, std::string()));
}

void RendererFrame::LoadURL(const CefString& url) {
  if (OnRendererThread())
    CallInIsolatedWorld(kNavigate, url.ToString());
}

// Script errors are not reported: a failed evaluation or a call that throws gives an empty string,
// the same as an empty document. Callers test OnRendererThread first, since frame_ is used
// unchecked.
std::string RendererFrame::CallInIsolatedWorld(const char* function, const std::string& argument) {
  JSGlobalContextRef ctx =
      webkit_frame_get_javascript_context_for_script_world(frame_, RendererProcess::Get()->isolated_world());
  JSValueRef callable = JSEvaluateScript(ctx, JsString(function).get(), nullptr, nullptr, 1, nullptr);
  JSObjectRef object = callable ? JSValueToObject(ctx, callable, nullptr) : nullptr;
  if (!object)
    return std::string();
  JSValueRef arguments[] = {JSValueMakeString(ctx, JsString(argument).get())};
  JSValueRef result = JSObjectCallAsFunction(ctx, object, nullptr, 1, arguments, nullptr);
  return result ? ValueToCefString(ctx, result).ToString() : std::string();
}

void RendererFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  if (OnRendererThread()) {
    RunScript(code.ToString(), script_url.ToString(), start_line);
    return;
  }
  // The task holds a reference and its own copies of the strings, as the caller may be finished
  // before it runs. RunScript tests the frame again then, and uses whichever document is current
  // at that time.
  CefRefPtr<RendererFrame> self(this);
  const std::string text = code.ToString();
  const std::string url = script_url.ToString();
  CefPostTask(TID_RENDERER, base::Closure([self, text, url, start_line] { self->RunScript(text, url, start_line); }));
}

void RendererFrame::RunScript(const std::string& code, const std::string& script_url, int start_line) {
  // The script may replace its own document and with it context_; this reference keeps the context
  // it started in.
  CefRefPtr<V8ContextImpl> context = context_;
  if (!OnRendererThread() || !context)
    return;
  JSValueRef exception = nullptr;
  context->Evaluate(code, script_url, start_line, &exception);
  // A script can end its own context while running, and then there is nothing left to read the
  // exception with.
  if (!exception || !context->IsValid())
    return;
  CefRefPtr<V8ExceptionImpl> error = V8ExceptionImpl::Create(context->js(), exception, code, start_line);
  CefRefPtr<CefV8StackTrace> stack = V8StackTraceImpl::FromException(context->js(), exception);
  browser_->Send(ipc::MessageWriter(ipc::kConsoleMessage)
                     .Int32(LOGSEVERITY_ERROR)
                     .String(error->GetMessage().ToString())
                     .String(error->GetScriptResourceName().ToString())
                     .Int32(error->GetLineNumber())
                     .Take());
  ContextScope scope(context, true);
  RendererProcess::Get()->handler()->OnUncaughtException(browser_, this, context, error, stack);
}

bool RendererFrame::IsFocused() {
  CefRefPtr<CefFrame> focused = browser_ ? browser_->GetFocusedFrame() : nullptr;
  return focused.get() == this;
}

CefRefPtr<CefFrame> RendererFrame::GetParent() {
  return browser_ && !IsMain() ? browser_->GetFrame(parent_identifier_) : nullptr;
}

CefString RendererFrame::GetURL() {
  // Comes before the thread test, which fails when the WebKit frame is already gone, so the
  // handler still gets the leaving document's address.
  if (releasing_)
    return document_url_;
  const char* uri = OnRendererThread() ? webkit_frame_get_uri(frame_) : nullptr;
  return uri ? CefString(uri) : CefString();
}

CefRefPtr<CefBrowser> RendererFrame::GetBrowser() { return browser_; }

}  // namespace cef_internal
