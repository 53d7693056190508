/*
 * Keeps the renderer's side of one WebKit page: its frames, which of them has the focus, and the
 * messages exchanged with the browser process. WebKit's signals arrive in static functions that
 * cast their user pointer back to the object. Incoming messages go on to OnMessage, which picks a
 * handler by kind, and outgoing ones leave through Send. The shared state is frames_, filled by
 * OnWindowObjectCleared and emptied by RemoveFrame and Destroy. Several methods do nothing, or
 * return an empty result, when called off the renderer thread.
 */
#include "platform/framework/renderer/renderer_browser.h"

#include <webkit2/webkit-web-extension.h>

#include <vector>

#include "platform/framework/ipc/menu_place.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/framework/ipc/user_message.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/framework/renderer/renderer_frame.h"
#include "platform/framework/renderer/renderer_process.h"
#include "platform/framework/renderer/v8_context_stack.h"
#include "platform/framework/renderer/v8_object_data.h"

namespace cef_internal {
namespace {

cef_log_severity_t SeverityOf(WebKitConsoleMessageLevel level) {
  switch (level) {
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_ERROR:
      return LOGSEVERITY_ERROR;
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_WARNING:
      return LOGSEVERITY_WARNING;
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_DEBUG:
      return LOGSEVERITY_DEBUG;
    // Log and info messages both end up here.
    default:
      return LOGSEVERITY_INFO;
  }
}

// The colon is part of the comparison, so "https:" does not match; a null address does not either.
bool IsHttp(const char* uri) { return uri && g_ascii_strncasecmp(uri, "http:", 5) == 0; }

}  // namespace

RendererBrowser::RendererBrowser(WebKitWebPage* page)
    : thread_(std::this_thread::get_id()), page_(page), identifier_(static_cast<int>(webkit_web_page_get_id(page))) {
  // The handlers and the weak reference hold a raw pointer to this object, so it has to stay alive
  // until PageGone has run.
  g_signal_connect(page_, "user-message-received", G_CALLBACK(UserMessageReceived), this);
  g_signal_connect(page_, "send-request", G_CALLBACK(SendRequest), this);
  g_signal_connect(page_, "console-message-sent", G_CALLBACK(ConsoleMessageSent), this);
  g_signal_connect(page_, "context-menu", G_CALLBACK(ContextMenu), this);
  g_object_weak_ref(G_OBJECT(page_), PageGone, this);
}

RendererBrowser::~RendererBrowser() = default;

void RendererBrowser::PageGone(void* self, GObject*) {
  auto* browser = static_cast<RendererBrowser*>(self);
  // RemoveBrowser may drop the last other reference, so this one keeps the object alive until the
  // function returns.
  CefRefPtr<RendererBrowser> keep(browser);
  FreeCollectedObjectData();
  // Nothing more goes out through a page that is being torn down.
  browser->page_ = nullptr;
  browser->Destroy();
  if (RendererProcess* process = RendererProcess::Get())
    process->RemoveBrowser(static_cast<uint64_t>(browser->identifier_));
}

void RendererBrowser::Destroy() {
  std::map<int64_t, CefRefPtr<RendererFrame>> frames;
  // The map is emptied before the frames are detached, so a call that comes back here during
  // Detach finds no frames and cannot disturb the loop.
  frames.swap(frames_);
  for (auto& entry : frames)
    entry.second->Detach();
}

void RendererBrowser::Send(const ipc::Message& message) {
  if (!OnRendererThread())
    return;
  // The null arguments mean that no reply is awaited. A message that cannot be converted is
  // dropped silently.
  if (WebKitUserMessage* user_message = ipc::ToUserMessage(message))
    webkit_web_page_send_message_to_view(page_, user_message, nullptr, nullptr, nullptr);
}

// True means that the message was handed to Send, not that it has arrived.
bool RendererBrowser::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (!OnRendererThread() || target_process != PID_BROWSER || !message)
    return false;
  ipc::MessageWriter writer(ipc::kProcessMessageToBrowser);
  ipc::WriteProcessMessage(writer, message);
  Send(writer.Take());
  return true;
}

// Frames ----------------------------------------------------------------------

void RendererBrowser::OnWindowObjectCleared(WebKitFrame* frame) {
  if (!OnRendererThread())
    return;
  // The main frame's identifier is derived from the page's, so it stays the same when WebKit
  // replaces the main frame. Other frames use WebKit's own number.
  const bool is_main = webkit_frame_is_main_frame(frame);
  const int64_t identifier =
      is_main ? ipc::MainFrameIdentifier(identifier_) : static_cast<int64_t>(webkit_frame_get_id(frame));
  // Creates an empty entry when the identifier is new; it is filled below. A frame that merely
  // loads another document keeps its RendererFrame.
  CefRefPtr<RendererFrame>& entry = frames_[identifier];
  if (entry && entry->frame() != frame) {
    // WebKit made a new main frame for the page; the old one is done.
    entry->Detach();
    entry = nullptr;
  }
  if (!entry)
    entry = new RendererFrame(this, frame, identifier, is_main ? 0 : ipc::MainFrameIdentifier(identifier_));
  // entry refers into frames_ and would dangle if the frame were removed while NewDocument runs,
  // so a reference of its own is held.
  CefRefPtr<RendererFrame> document_frame = entry;
  if (is_main) {
    // Nothing of the page's new document has the focus yet.
    focused_frame_id_ = 0;
    Send(ipc::MessageWriter(ipc::kEditableFocus).Bool(false).Take());
  }
  document_frame->NewDocument();
}

void RendererBrowser::RemoveFrame(int64_t identifier) {
  const auto it = frames_.find(identifier);
  if (it == frames_.end())
    return;
  // Held locally because erasing the entry may release the last other reference. The frame leaves
  // the map before Detach, so lookups made meanwhile no longer find it.
  CefRefPtr<RendererFrame> frame = it->second;
  frames_.erase(it);
  if (focused_frame_id_ == identifier)
    focused_frame_id_ = 0;
  frame->Detach();
  // The browser process is told only about frames other than the main one.
  if (!frame->IsMain())
    Send(ipc::MessageWriter(ipc::kFrameGone).Int64(identifier).Take());
}

// Finds the frame whose global object is the given window. Frames without a valid context are
// passed over, and null means that no frame matched.
CefRefPtr<RendererFrame> RendererBrowser::FrameWithWindow(JSContextRef ctx, JSValueRef window) {
  for (const auto& entry : frames_) {
    CefRefPtr<V8ContextImpl> context = entry.second->context();
    if (context && context->IsValid() && JSValueIsStrictEqual(ctx, context->global(), window))
      return entry.second;
  }
  return nullptr;
}

void RendererBrowser::OnFocusChanged(CefRefPtr<RendererFrame> frame, CefRefPtr<CefDOMNode> node) {
  if (!OnRendererThread())
    return;
  FreeCollectedObjectData();
  focused_frame_id_ = frame->GetIdentifier();
  // A null node counts as not editable, so losing the focus sends false.
  Send(ipc::MessageWriter(ipc::kEditableFocus).Bool(node && node->IsEditable()).Take());
  // The handler runs with the frame's context entered. The local reference ensures that the
  // context popped is the one pushed, even if the handler makes the frame change documents.
  CefRefPtr<V8ContextImpl> context = frame->context();
  if (context)
    PushContext(context, true);
  RendererProcess::Get()->handler()->OnFocusedNodeChanged(this, frame, node);
  if (context)
    PopContext(context.get());
}

void RendererBrowser::Reload() {
  // A reload is simply another load of the main frame's current address.
  if (CefRefPtr<CefFrame> main = GetMainFrame())
    main->LoadURL(main->GetURL());
}

bool RendererBrowser::HasDocument() {
  CefRefPtr<CefFrame> main = GetMainFrame();
  return main && static_cast<RendererFrame*>(main.get())->context();
}

CefRefPtr<CefFrame> RendererBrowser::GetMainFrame() { return GetFrame(ipc::MainFrameIdentifier(identifier_)); }

CefRefPtr<CefFrame> RendererBrowser::GetFocusedFrame() {
  // Zero stands for no focused frame. That case and an identifier no longer in frames_ both fall
  // back to the main frame.
  CefRefPtr<CefFrame> focused = focused_frame_id_ ? GetFrame(focused_frame_id_) : nullptr;
  return focused ? focused : GetMainFrame();
}

CefRefPtr<CefFrame> RendererBrowser::GetFrame(int64_t identifier) {
  if (!OnRendererThread())
    return nullptr;
  const auto it = frames_.find(identifier);
  return it == frames_.end() ? nullptr : it->second;
}

size_t RendererBrowser::GetFrameCount() { return OnRendererThread() ? frames_.size() : 0; }

void RendererBrowser::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
  identifiers.clear();
  if (!OnRendererThread())
    return;
  for (const auto& entry : frames_)
    identifiers.push_back(entry.first);
}

// WebKit's signals ----------------------------------------------------------

int RendererBrowser::UserMessageReceived(WebKitWebPage*, WebKitUserMessage* user_message, void* self) {
  FreeCollectedObjectData();
  ipc::Message message;
  // FALSE leaves a message that cannot be decoded to WebKit's default handling. Once decoded it
  // counts as handled, even if OnMessage does not know its kind.
  if (!ipc::FromUserMessage(user_message, message))
    return FALSE;
  static_cast<RendererBrowser*>(self)->OnMessage(message, user_message);
  return TRUE;
}

int RendererBrowser::SendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, void* self) {
  // Only plain http goes through the browser process, which takes the
  // header off again; everything else leaves it out.
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  if (!headers || !IsHttp(webkit_uri_request_get_uri(request)))
    return FALSE;
  const std::string value = RendererProcess::Get()->request_token() + " " +
                            std::to_string(static_cast<RendererBrowser*>(self)->identifier_);
  // Replacing rather than appending overwrites a value the request already carries under this
  // name. The value is the token, a space and the page's identifier, which for page 7 ends in "
  // 7". Returning FALSE lets the request go on.
  soup_message_headers_replace(headers, ipc::kRequestHeader, value.c_str());
  return FALSE;
}

void RendererBrowser::ConsoleMessageSent(WebKitWebPage*, WebKitConsoleMessage* message, void* self) {
  // Text and source may be null and are then sent as empty strings.
  const char* text = webkit_console_message_get_text(message);
  const char* source = webkit_console_message_get_source_id(message);
  static_cast<RendererBrowser*>(self)->Send(ipc::MessageWriter(ipc::kConsoleMessage)
                                                .Int32(SeverityOf(webkit_console_message_get_level(message)))
                                                .String(text ? text : "")
                                                .String(source ? source : "")
                                                .Int32(static_cast<int32_t>(webkit_console_message_get_line(message)))
                                                .Take());
}

int RendererBrowser::ContextMenu(WebKitWebPage*, WebKitContextMenu* menu, WebKitWebHitTestResult* hit, void* self) {
  static_cast<RendererBrowser*>(self)->OnContextMenu(menu, hit);
  // FALSE tells WebKit that the menu's items are unchanged; only its user data has been set.
  return FALSE;
}

void RendererBrowser::OnContextMenu(WebKitContextMenu* menu, WebKitWebHitTestResult* hit) {
  // The node as the framework's own script world sees it, where the page
  // cannot change what the selection says.
  WebKitScriptWorld* world = RendererProcess::Get()->isolated_world();
  // The node is owned here and released at the end, while the context is only borrowed from it. No
  // node means no context, and the place then keeps its default values.
  JSCValue* node = webkit_web_hit_test_result_get_js_node(hit, world);
  JSCContext* context = node ? jsc_value_get_context(node) : nullptr;
  ipc::MenuPlace place;
  for (const auto& [identifier, frame] : frames_) {
    if (!context || !frame->frame())
      continue;
    JSCContext* frame_context = webkit_frame_get_js_context_for_script_world(frame->frame(), world);
    // Frames are matched by the identity of their context object. The node keeps its context alive
    // during the loop, so the pointers can be compared, and the reference returned for the frame
    // can be dropped at once.
    const bool in_frame = frame_context == context;
    g_object_unref(frame_context);
    if (in_frame) {
      place.frame_id = identifier;
      place.frame_url = frame->GetURL().ToString();
      break;
    }
  }
  if (context) {
    JSCValue* selection = jsc_context_evaluate(context, "String(getSelection())", -1);
    char* text = selection ? jsc_value_to_string(selection) : nullptr;
    place.selection = text ? text : "";
    g_free(text);
    if (selection)
      g_object_unref(selection);
  }
  // Released only now because context is borrowed from it and was needed for the selection.
  if (node)
    g_object_unref(node);
  webkit_context_menu_set_user_data(menu, ipc::ToVariant(place));
}

// Messages from the browser process -----------------------------------------

void RendererBrowser::OnMessage(const ipc::Message& message, WebKitUserMessage* user_message) {
  if (!OnRendererThread())
    return;
  // The reader hands out fields in sequence, so the handlers below have to read them in the order
  // in which they were written.
  ipc::MessageReader reader(message);
  switch (message.kind) {
    case ipc::kProcessMessageToRenderer:
      if (CefRefPtr<CefProcessMessage> process_message = ipc::ReadProcessMessage(reader))
        RendererProcess::Get()->handler()->OnProcessMessageReceived(this, PID_BROWSER, process_message);
      break;
    case ipc::kExecuteJavaScript:
      OnExecuteJavaScript(reader);
      break;
    case ipc::kLoadUrl:
      OnLoadUrl(reader);
      break;
    case ipc::kGetSource:
    case ipc::kGetText:
      OnReadDocument(reader, message.kind == ipc::kGetSource, user_message);
      break;
    default:
      break;
  }
}

CefRefPtr<RendererFrame> RendererBrowser::ReadFrame(ipc::MessageReader& reader) {
  // The frame's identifier comes first in the messages that use this, so it has to be read before
  // their other fields. A missing identifier and an unknown frame both give null.
  int64_t frame_id;
  if (!reader.Int64(frame_id))
    return nullptr;
  CefRefPtr<CefFrame> frame = GetFrame(frame_id);
  return frame ? static_cast<RendererFrame*>(frame.get()) : nullptr;
}

void RendererBrowser::OnExecuteJavaScript(ipc::MessageReader& reader) {
  CefRefPtr<RendererFrame> frame = ReadFrame(reader);
  std::string code, script_url;
  int32_t start_line;
  // Reading stops at the first field that fails, so a truncated message runs nothing and
  // start_line is used only once it has been set.
  if (frame && reader.String(code) && reader.String(script_url) && reader.Int32(start_line))
    frame->ExecuteJavaScript(code, script_url, start_line);
}

void RendererBrowser::OnLoadUrl(ipc::MessageReader& reader) {
  CefRefPtr<RendererFrame> frame = ReadFrame(reader);
  std::string url;
  if (frame && reader.String(url))
    frame->LoadURL(url);
}

namespace {

// Answers one user message with the string it is visited with. The request is referenced so that
// the answer may come after the signal handler has returned. If the last reference goes without a
// visit, the destructor sends an empty string, so the asking side still gets a reply.
class Replier : public CefStringVisitor {
 public:
  explicit Replier(WebKitUserMessage* request) : request_(WEBKIT_USER_MESSAGE(g_object_ref(request))) {}
  ~Replier() override {
    if (request_)
      Visit(CefString());
  }

  void Visit(const CefString& string) override {
    // A cleared request_ marks the message as answered, so further visits are ignored.
    if (!request_)
      return;
    WebKitUserMessage* answer = webkit_user_message_new(
        webkit_user_message_get_name(request_),
        g_variant_new_take_string(g_strdup(string.ToString().c_str())));
    // The new message starts with a floating reference, which sending takes over; only the request
    // has to be released here.
    webkit_user_message_send_reply(request_, answer);
    g_object_unref(request_);
    request_ = nullptr;
  }

 private:
  WebKitUserMessage* request_;

  IMPLEMENT_REFCOUNTING(Replier);
};

}  // namespace

void RendererBrowser::OnReadDocument(ipc::MessageReader& reader, bool source, WebKitUserMessage* user_message) {
  CefRefPtr<RendererFrame> frame = ReadFrame(reader);
  // Created before the frame is checked: when there is no such frame, returning destroys the
  // replier and thereby sends the empty answer.
  CefRefPtr<CefStringVisitor> replier = new Replier(user_message);
  if (!frame)
    return;
  if (source)
    frame->GetSource(replier);
  else
    frame->GetText(replier);
}

}  // namespace cef_internal
