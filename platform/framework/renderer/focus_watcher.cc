/*
 * Reports focus changes in a frame's document to its RendererBrowser. WatchFocus runs a script
 * that adds focus listeners and hands it a native function to call. The script describes the
 * focused element as JSON, Report turns that into a DomNodeImpl, and the browser's OnFocusChanged
 * receives it along with the frame. A null node tells it that no element has the focus.
 */
#include "platform/framework/renderer/focus_watcher.h"

#include "include/cef_parser.h"
#include "platform/framework/renderer/dom_node_impl.h"
#include "platform/framework/renderer/js_string.h"
#include "platform/framework/renderer/renderer_browser.h"
#include "platform/framework/renderer/renderer_frame.h"
#include "platform/framework/renderer/renderer_process.h"

namespace cef_internal {
namespace {

// Hands the focused element's description (JSON), or null when the focus
// left every element, to `report`. An element that holds a frame is passed
// over: the focus goes on into the frame's own document, which reports it.
constexpr char kWatch[] = R"JS((function(report) {
  function describe(element) {
    var attributes = {};
    for (var i = 0; i < element.attributes.length; ++i)
      attributes[element.attributes[i].name.toLowerCase()] = element.attributes[i].value;
    return JSON.stringify({tag: element.tagName.toLowerCase(),
                           type: typeof element.type == 'string' ? element.type : '',
                           editable: element.isContentEditable === true,
                           attributes: attributes});
  }
  addEventListener('focusin', function(event) {
    var element = event.target;
    if (!element || element.nodeType !== 1 || element.tagName == 'IFRAME' || element.tagName == 'FRAME')
      return;
    report(describe(element));
  }, true);
  addEventListener('focusout', function(event) {
    if (event.relatedTarget)
      return;
    // The focus has left the element only once the event is over; a window
    // that merely loses the focus keeps its focused element.
    setTimeout(function() {
      var active = document.activeElement;
      if (!active || active === document.body || active === document.documentElement)
        report(null);
    }, 0);
  }, true);
}))JS";

// What a report function knows of its frame. It holds identifiers and not pointers, as the
// function lives until the script engine collects it, which may be after the frame or browser has
// gone.
struct Target {
  int browser_id;
  int64_t frame_id;
};

// The keys must match those that describe() in kWatch writes. A checkbox arrives as tag "input",
// type "checkbox", editable false and a map of its attributes.
ElementDescription Describe(CefRefPtr<CefDictionaryValue> value) {
  ElementDescription element;
  element.tag = value->GetString("tag").ToString();
  element.type = value->GetString("type").ToString();
  element.content_editable = value->GetBool("editable");
  if (CefRefPtr<CefDictionaryValue> attributes = value->GetDictionary("attributes")) {
    CefDictionaryValue::KeyList names;
    attributes->GetKeys(names);
    for (const CefString& name : names)
      element.attributes[name.ToString()] = attributes->GetString(name).ToString();
  }
  return element;
}

// The node a report names; null for a report of no node, or one that is not
// a description.
CefRefPtr<CefDOMNode> NodeOf(JSContextRef ctx, JSValueRef report) {
  // The script's report(null) arrives as a JavaScript null, which is not a string, and so ends
  // here.
  if (!JSValueIsString(ctx, report))
    return nullptr;
  CefString error;
  CefRefPtr<CefValue> value = CefParseJSONAndReturnError(ValueToCefString(ctx, report), JSON_PARSER_RFC, error);
  if (!value || value->GetType() != VTYPE_DICTIONARY)
    return nullptr;
  return new DomNodeImpl(Describe(value->GetDictionary()));
}

// Called by the script for each focus change. The browser and frame are looked up afresh every
// time, and a report for one that is no longer found is dropped.
JSValueRef Report(JSContextRef ctx, JSObjectRef function, JSObjectRef, size_t argument_count,
                  const JSValueRef arguments[], JSValueRef*) {
  const auto* target = static_cast<Target*>(JSObjectGetPrivate(function));
  RendererProcess* process = RendererProcess::Get();
  CefRefPtr<RendererBrowser> browser = process ? process->FindBrowser(target->browser_id) : nullptr;
  CefRefPtr<CefFrame> frame = browser ? browser->GetFrame(target->frame_id) : nullptr;
  if (frame)
    browser->OnFocusChanged(static_cast<RendererFrame*>(frame.get()),
                            argument_count > 0 ? NodeOf(ctx, arguments[0]) : nullptr);
  return JSValueMakeUndefined(ctx);
}

// Runs when the function object is collected, and frees the Target allocated in WatchFocus. A
// finalizer must not call anything that needs a JSContextRef; JSObjectGetPrivate does not.
void Forget(JSObjectRef function) { delete static_cast<Target*>(JSObjectGetPrivate(function)); }

JSClassRef ReportClass() {
  // Shared by every frame of the process and never freed.
  static JSClassRef report_class = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "FocusReport";
    // Makes objects of this class callable from script, so that the script can use one as its
    // report function.
    definition.callAsFunction = Report;
    definition.finalize = Forget;
    return JSClassCreate(&definition);
  }();
  return report_class;
}

}  // namespace

void WatchFocus(CefRefPtr<RendererFrame> frame, JSGlobalContextRef isolated) {
  // The script is a single function expression, so evaluating it only yields the function; no
  // listener is added until the call at the end. A script that throws gives null.
  JSValueRef watch = JSEvaluateScript(isolated, JsString(kWatch).get(), nullptr, nullptr, 1, nullptr);
  JSObjectRef watch_function = watch ? JSValueToObject(isolated, watch, nullptr) : nullptr;
  if (!watch_function)
    return;
  // Owned by the function object made next and deleted by Forget. It is allocated after the check
  // above, so the early return leaves nothing to free.
  auto* target = new Target{frame->GetBrowser()->GetIdentifier(), frame->GetIdentifier()};
  JSValueRef report = JSObjectMake(isolated, ReportClass(), target);
  // The listeners hold on to the report function, which keeps it and its Target alive after this
  // call returns.
  JSObjectCallAsFunction(isolated, watch_function, nullptr, 1, &report, nullptr);
}

}  // namespace cef_internal
