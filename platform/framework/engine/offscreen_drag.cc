#include "platform/framework/engine/offscreen_drag.h"

#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <vector>

#include "include/cef_client.h"
#include "platform/framework/engine/drag_data_value.h"

namespace cef_engine {
namespace {

// The page's own scripts neither see nor reach what runs here.
constexpr char kWorld[] = "tillora-drag";
constexpr char kMessages[] = "tilloraDrag";
// How many windowless views use a content manager's world.
constexpr char kUsers[] = "tillora-drag-users";

// Seen in the top frame before any of the page's scripts, in every view
// that shares the content manager; only a page given its view's token acts
// (the others' drags stay WebKit's own). A page that
// takes a drop (cancels dragover) is answered with the first operation the
// drag allows of copy, move and link: WebKit ignores the drop effect a
// page sets on a data transfer that no drag of its own made. A drag the page
// begins is taken once the page's own dragstart handlers have filled it
// (the window's bubbling listener comes last); the page's dragend comes
// when the host's drag ends. Incoming drags are the page's drag events
// with a data transfer of the host's data.
constexpr char kScript[] = R"JS((() => {
  const EVERY = 0x7fffffff;
  const ALLOWED = {none: 0, copy: 1, link: 2, move: 16, copyLink: 3, copyMove: 17, linkMove: 18, all: EVERY,
                   uninitialized: EVERY};
  const OPERATION = {copy: 1, link: 2, move: 16};
  const EFFECT = {1: 'copy', 2: 'link', 16: 'move'};
  let token = 0;
  let source = null;
  let sourceTransfer = null;
  let over = null;
  let incoming = null;
  let accepted = false;

  const elementOf = (node) => node && (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement);
  const fileNameOf = (address) => {
    try {
      return decodeURIComponent(new URL(address).pathname.split('/').pop());
    } catch (e) {
      return '';
    }
  };
  const base64 = (buffer) => {
    const bytes = new Uint8Array(buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const effectOf = (ops) => (ops & 1) ? 'copy' : (ops & 16) ? 'move' : (ops & 2) ? 'link' : 'none';
  const allowedOf = (ops) => {
    const name = ['none', 'copy', 'link', 'copyLink'][ops & 3];
    if (!(ops & 16))
      return name;
    return {none: 'move', copy: 'copyMove', link: 'linkMove', copyLink: 'all'}[name];
  };
  const fire = (type, element, x, y, transfer) => !element.dispatchEvent(new DragEvent(type, {
    bubbles: true, cancelable: type !== 'dragleave' && type !== 'dragend', composed: true, clientX: x, clientY: y,
    dataTransfer: transfer}));

  addEventListener('dragstart', (event) => {
    if (!token || event.defaultPrevented || !event.isTrusted)
      return;
    const target = elementOf(event.target);
    const transfer = event.dataTransfer;
    const drag = {token, x: event.clientX, y: event.clientY, ops: ALLOWED[transfer.effectAllowed] ?? EVERY, url: '',
                  title: '', text: transfer.getData('text/plain'), html: transfer.getData('text/html'),
                  fileName: '', file: ''};
    const link = target && target.closest('a[href]');
    const image = target && target.tagName === 'IMG' ? target : null;
    const listed = transfer.getData('text/uri-list').split(/\r?\n/).find((line) => line && line[0] !== '#');
    if (link) {
      drag.url = link.href;
      drag.title = link.title || link.textContent.trim();
    } else if (listed && !image) {
      drag.url = listed;
    }
    const selection = getSelection();
    if (!link && !image && selection && !selection.isCollapsed) {
      drag.text = drag.text || selection.toString();
      if (!drag.html) {
        const holder = document.createElement('div');
        for (let i = 0; i < selection.rangeCount; ++i)
          holder.appendChild(selection.getRangeAt(i).cloneContents());
        drag.html = holder.innerHTML;
      }
    }
    if (image && !drag.html)
      drag.html = image.outerHTML;
    drag.text = drag.text || drag.url;
    // WebKit's own drag cannot leave a window off the screen.
    event.preventDefault();
    source = event.target;
    sourceTransfer = transfer;
    const send = () => window.webkit.messageHandlers.tilloraDrag.postMessage(drag);
    const address = image && (image.currentSrc || image.src);
    if (!address)
      return send();
    drag.fileName = fileNameOf(address);
    fetch(address).then((response) => response.ok ? response.arrayBuffer() : Promise.reject())
        .then((buffer) => { drag.file = base64(buffer); }, () => {}).finally(send);
  });

  globalThis.tilloraDrag = {
    setToken(value) {
      token = value;
    },
    enter(text, url, html, files, ops) {
      incoming = new DataTransfer();
      for (const file of Object.values(files)) {
        const bytes = Uint8Array.from(atob(file.bytes), (c) => c.charCodeAt(0));
        incoming.items.add(new File([bytes], file.name));
      }
      if (text)
        incoming.setData('text/plain', text);
      if (url)
        incoming.setData('text/uri-list', url);
      if (html)
        incoming.setData('text/html', html);
      incoming.effectAllowed = allowedOf(ops);
      over = null;
      accepted = false;
    },
    over(x, y, ops) {
      if (!incoming)
        return 0;
      const element = document.elementFromPoint(x, y) || document.documentElement;
      if (element !== over) {
        if (over)
          fire('dragleave', over, x, y, incoming);
        over = element;
        fire('dragenter', element, x, y, incoming);
      }
      accepted = fire('dragover', element, x, y, incoming);
      return accepted ? OPERATION[effectOf(ops)] || 0 : 0;
    },
    leave() {
      if (incoming && over)
        fire('dragleave', over, 0, 0, incoming);
      incoming = over = null;
    },
    drop(x, y) {
      if (!incoming)
        return;
      // Only where the page said it takes the drop does it get one.
      if (accepted)
        fire('drop', document.elementFromPoint(x, y) || over || document.documentElement, x, y, incoming);
      else if (over)
        fire('dragleave', over, x, y, incoming);
      incoming = over = null;
    },
    end(x, y, op) {
      if (!source)
        return;
      const element = source;
      const transfer = sourceTransfer;
      source = sourceTransfer = null;
      // One operation ended the drag; anything else took nothing.
      transfer.dropEffect = EFFECT[op] || 'none';
      fire('dragend', element, x, y, transfer);
    },
  };
  // A new document asks for its token once it is there to be given one.
  window.webkit.messageHandlers.tilloraDrag.postMessage({ask: true});
})();)JS";

int NextToken() {
  static int last = 0;
  return ++last;
}

void OperationAnswered(GObject* web_view, GAsyncResult* result, gpointer drag) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(web_view), result, &error);
  // A cancelled call comes after its drag is gone.
  if (error) {
    g_error_free(error);
    return;
  }
  const int op = jsc_value_is_number(value) ? jsc_value_to_int32(value) : 0;
  g_object_unref(value);
  static_cast<OffscreenDrag*>(drag)->OnOperation(op);
}

void Finished(GObject* web_view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  if (JSCValue* value =
          webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(web_view), result, &error))
    g_object_unref(value);
  if (error)
    g_error_free(error);
}

std::string StringOf(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (value && jsc_value_is_string(value)) {
    char* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  if (value)
    g_object_unref(value);
  return text;
}

int IntOf(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  const int number = value && jsc_value_is_number(value) ? jsc_value_to_int32(value) : 0;
  if (value)
    g_object_unref(value);
  return number;
}

// The views' drags by their tokens. WebKit hands a page's message to the
// content manager that registered the world's messages first in the page's
// process, which need not be its own view's (a popup shares its opener's
// process), so the token tells whose drag it is.
std::map<int, OffscreenDrag*>& Drags() {
  static std::map<int, OffscreenDrag*> drags;
  return drags;
}

bool Asks(JSCValue* message) {
  JSCValue* ask = jsc_value_object_get_property(message, "ask");
  const bool asks = ask && jsc_value_is_boolean(ask) && jsc_value_to_boolean(ask);
  if (ask)
    g_object_unref(ask);
  return asks;
}

// A document that has just begun cannot say whose it is: every view gives
// its own document its token again, the new one among them. (Given at the
// load's commit, the token could reach the document before, which WebKit
// had not replaced yet.)
void MessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer) {
  JSCValue* drag = webkit_javascript_result_get_js_value(message);
  if (!jsc_value_is_object(drag))
    return;
  if (Asks(drag)) {
    for (const auto& [token, view] : Drags())
      view->GiveToken();
    return;
  }
  auto found = Drags().find(IntOf(drag, "token"));
  if (found != Drags().end())
    found->second->OnDragStarted(drag);
}

std::string Decoded(const std::string& base64) {
  if (base64.empty())
    return std::string();
  gsize length = 0;
  guchar* bytes = g_base64_decode(base64.c_str(), &length);
  std::string decoded(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return decoded;
}

// The files dragged in, as the page's File objects are made of: their base
// names and their bytes, in their order (the page's scripts take numbers
// and strings in dictionaries only). A file that cannot be read is left out.
void AddFiles(GVariantDict* arguments, CefRefPtr<CefDragData> data) {
  std::vector<CefString> paths;
  data->GetFileNames(paths);
  GVariantDict files;
  g_variant_dict_init(&files, nullptr);
  int index = 0;
  for (const CefString& path : paths) {
    gchar* bytes = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.ToString().c_str(), &bytes, &length, nullptr))
      continue;
    gchar* name = g_path_get_basename(path.ToString().c_str());
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes), length);
    GVariantDict file;
    g_variant_dict_init(&file, nullptr);
    g_variant_dict_insert(&file, "name", "s", name);
    g_variant_dict_insert(&file, "bytes", "s", encoded);
    g_variant_dict_insert_value(&files, std::to_string(index++).c_str(), g_variant_dict_end(&file));
    g_free(encoded);
    g_free(name);
    g_free(bytes);
  }
  g_variant_dict_insert_value(arguments, "files", g_variant_dict_end(&files));
}

CefRefPtr<CefRenderHandler> RenderHandlerOf(CefBrowser* browser) {
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  CefRefPtr<CefClient> client = host ? host->GetClient() : nullptr;
  return client ? client->GetRenderHandler() : nullptr;
}

}  // namespace

OffscreenDrag::OffscreenDrag(CefBrowser* browser, WebKitWebView* web_view)
    : browser_(browser),
      web_view_(WEBKIT_WEB_VIEW(g_object_ref(web_view))),
      cancellable_(g_cancellable_new()),
      token_(NextToken()) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view_);
  Drags()[token_] = this;
  // The first view of a content manager puts the world's script and
  // messages there for all; the last one takes them away.
  const int users = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(content), kUsers));
  g_object_set_data(G_OBJECT(content), kUsers, GINT_TO_POINTER(users + 1));
  if (users == 0) {
    g_signal_connect(content, (std::string("script-message-received::") + kMessages).c_str(),
                     G_CALLBACK(MessageReceived), nullptr);
    webkit_user_content_manager_register_script_message_handler_in_world(content, kMessages, kWorld);
    WebKitUserScript* script =
        webkit_user_script_new_for_world(kScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    g_object_set_data_full(G_OBJECT(content), kWorld, script,
                           reinterpret_cast<GDestroyNotify>(webkit_user_script_unref));
  }
}

OffscreenDrag::~OffscreenDrag() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view_);
  Drags().erase(token_);
  const int users = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(content), kUsers)) - 1;
  g_object_set_data(G_OBJECT(content), kUsers, GINT_TO_POINTER(users));
  if (users == 0) {
    g_signal_handlers_disconnect_by_func(content, reinterpret_cast<gpointer>(MessageReceived), nullptr);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content, kMessages, kWorld);
    webkit_user_content_manager_remove_script(
        content, static_cast<WebKitUserScript*>(g_object_get_data(G_OBJECT(content), kWorld)));
    g_object_set_data(G_OBJECT(content), kWorld, nullptr);
  }
  g_object_unref(web_view_);
}

void OffscreenDrag::Call(const char* body, GVariant* arguments, bool answers_operation) {
  webkit_web_view_call_async_javascript_function(web_view_, body, -1, arguments, kWorld, nullptr, cancellable_,
                                                 answers_operation ? OperationAnswered : Finished, this);
}

// Where the drag is comes with the DragOver that follows.
void OffscreenDrag::TargetEnter(CefRefPtr<CefDragData> data, const CefMouseEvent&,
                                cef_drag_operations_mask_t allowed) {
  if (!data)
    return;
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "text", "s", data->GetFragmentText().ToString().c_str());
  g_variant_dict_insert(&arguments, "url", "s", data->GetLinkURL().ToString().c_str());
  g_variant_dict_insert(&arguments, "html", "s", data->GetFragmentHtml().ToString().c_str());
  AddFiles(&arguments, data);
  g_variant_dict_insert(&arguments, "ops", "i", static_cast<int>(allowed));
  Call("tilloraDrag.enter(text, url, html, files, ops)", g_variant_dict_end(&arguments), false);
}

void OffscreenDrag::TargetOver(const CefMouseEvent& event, cef_drag_operations_mask_t allowed) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "x", "i", event.x);
  g_variant_dict_insert(&arguments, "y", "i", event.y);
  g_variant_dict_insert(&arguments, "ops", "i", static_cast<int>(allowed));
  Call("return tilloraDrag.over(x, y, ops)", g_variant_dict_end(&arguments), true);
}

void OffscreenDrag::TargetLeave() { Call("tilloraDrag.leave()", nullptr, false); }

void OffscreenDrag::TargetDrop(const CefMouseEvent& event) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "x", "i", event.x);
  g_variant_dict_insert(&arguments, "y", "i", event.y);
  Call("tilloraDrag.drop(x, y)", g_variant_dict_end(&arguments), false);
}

void OffscreenDrag::SourceEndedAt(int x, int y, cef_drag_operations_mask_t op) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "x", "i", x);
  g_variant_dict_insert(&arguments, "y", "i", y);
  g_variant_dict_insert(&arguments, "op", "i", static_cast<int>(op));
  Call("tilloraDrag.end(x, y, op)", g_variant_dict_end(&arguments), false);
}

// A drag whose end was reported has had its dragend already.
void OffscreenDrag::SourceSystemDragEnded() { Call("tilloraDrag.end(0, 0, 0)", nullptr, false); }

void OffscreenDrag::GiveToken() {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "token", "i", token_);
  Call("tilloraDrag.setToken(token)", g_variant_dict_end(&arguments), false);
}

void OffscreenDrag::OnDragStarted(JSCValue* drag) {
  CefRefPtr<DragDataValue> data = new DragDataValue();
  data->SetLinkURL(StringOf(drag, "url"));
  data->SetLinkTitle(StringOf(drag, "title"));
  data->SetFragmentText(StringOf(drag, "text"));
  data->SetFragmentHtml(StringOf(drag, "html"));
  data->SetFileContents(StringOf(drag, "fileName"), Decoded(StringOf(drag, "file")));
  const auto ops = static_cast<cef_drag_operations_mask_t>(IntOf(drag, "ops"));
  CefRefPtr<CefRenderHandler> handler = RenderHandlerOf(browser_);
  if (!handler || !handler->StartDragging(browser_, data.get(), ops, IntOf(drag, "x"), IntOf(drag, "y")))
    SourceSystemDragEnded();
}

void OffscreenDrag::OnOperation(int op) {
  if (CefRefPtr<CefRenderHandler> handler = RenderHandlerOf(browser_))
    handler->UpdateDragCursor(browser_, static_cast<cef_drag_operations_mask_t>(op));
}

}  // namespace cef_engine
