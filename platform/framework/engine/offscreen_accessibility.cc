/*
 * Runs a script in the page that posts its accessibility tree as JSON text, and passes each
 * posting, once parsed, to the client's accessibility handler. The constructor connects the
 * message signal, registers the handler name and starts the script both for coming documents and
 * for the present one. The destructor undoes each of these. Postings travel from the content
 * manager's signal through TreePosted to OnTreePosted.
 */
#include "platform/framework/engine/offscreen_accessibility.h"

#include <webkit2/webkit2.h>

#include "include/cef_client.h"
#include "include/cef_parser.h"
#include "platform/framework/engine/accessibility_tree_script.h"

namespace cef_engine {
namespace {

// The page's own scripts never see this world, nor its message handler.
constexpr const char kWorld[] = "tillora-accessibility";

// The reader is the object given when the signal was connected; the destructor disconnects the
// signal first, so it is still alive here.
void TreePosted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer reader) {
  static_cast<OffscreenAccessibility*>(reader)->OnTreePosted(result);
}

// Any link of the chain may be missing, which gives null. It is looked up again for each posting,
// so no handler is kept between them.
CefRefPtr<CefAccessibilityHandler> HandlerOf(CefBrowser* browser) {
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  CefRefPtr<CefClient> client = host ? host->GetClient() : nullptr;
  CefRefPtr<CefRenderHandler> render = client ? client->GetRenderHandler() : nullptr;
  return render ? render->GetAccessibilityHandler() : nullptr;
}

}  // namespace

OffscreenAccessibility::OffscreenAccessibility(CefBrowser* browser, WebKitWebView* web_view)
    : browser_(browser),
      web_view_(WEBKIT_WEB_VIEW(g_object_ref(web_view))),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(web_view)))),
      // Browsers may share a content manager; each reads through its own
      // handler.
      handler_name_("tilloraAccessibility" + std::to_string(browser->GetIdentifier())) {
  const std::string start = AccessibilityTreeStartScript(handler_name_);
  // The signal's detail is the handler's name, so browser 7 hears only "tilloraAccessibility7".
  // Connected before the name is registered, so that no message can come in unheard.
  message_handler_ = g_signal_connect(content_, ("script-message-received::" + handler_name_).c_str(),
                                      G_CALLBACK(TreePosted), this);
  webkit_user_content_manager_register_script_message_handler_in_world(content_, handler_name_.c_str(), kWorld);
  script_ = webkit_user_script_new_for_world(start.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script_);
  // The user script added above runs only in documents loaded from now on; this starts the same
  // script in the page that is already there.
  webkit_web_view_evaluate_javascript(web_view_, start.c_str(), -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

OffscreenAccessibility::~OffscreenAccessibility() {
  g_signal_handler_disconnect(content_, message_handler_);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, handler_name_.c_str(), kWorld);
  webkit_user_content_manager_remove_script(content_, script_);
  webkit_user_script_unref(script_);
  // Removing the user script does not end the copy already running in the present page, so that
  // one is told to stop. The view is released only after this.
  webkit_web_view_evaluate_javascript(web_view_, AccessibilityTreeStopScript().c_str(), -1, kWorld, nullptr, nullptr,
                                      nullptr, nullptr);
  g_object_unref(content_);
  g_object_unref(web_view_);
}

// Whatever arrives is taken only as a JSON list; the handler reads it with
// every type checked.
void OffscreenAccessibility::OnTreePosted(WebKitJavascriptResult* result) {
  // The value belongs to the result and is not released here, unlike the text copied from it
  // below, which is freed.
  JSCValue* posted = webkit_javascript_result_get_js_value(result);
  if (!posted || !jsc_value_is_string(posted))
    return;
  gchar* text = jsc_value_to_string(posted);
  CefString error;
  CefRefPtr<CefValue> events = CefParseJSONAndReturnError(text ? text : "", JSON_PARSER_RFC, error);
  g_free(text);
  // Text that does not parse gives null and is dropped, as is JSON whose top level is not a list.
  if (!events || events->GetType() != VTYPE_LIST)
    return;
  if (CefRefPtr<CefAccessibilityHandler> handler = HandlerOf(browser_))
    handler->OnAccessibilityTreeChange(events);
}

}  // namespace cef_engine
