/*
 * Builds the objects that a page's scripts find on their global object and answers the calls made
 * to them. One PageFunctions object per installation is both the handler of the functions and the
 * accessor of the properties; it tells them apart by name alone and passes the work to the
 * RendererFrame. Script values are turned into strings by Text on the way in, and addresses given
 * by the page are resolved against the frame's URL before they are used.
 */
#include "platform/framework/renderer/page_bindings.h"

#include <utility>

#include "platform/framework/renderer/js_string.h"
#include "platform/framework/renderer/renderer_frame.h"
#include "platform/framework/renderer/v8_value_impl.h"
#include "platform/text/url.h"

namespace cef_internal {
namespace {

// Combining the flags yields an integer, so the cast brings it back to the enum type.
constexpr auto kFixed =
    static_cast<cef_v8_propertyattribute_t>(V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTDELETE);

// String(value), as a page sees it.
std::string Text(CefRefPtr<CefV8Value> value) {
  // The casts rely on values and contexts here being the framework's own classes. Without a valid
  // value or a current context the result is an empty string.
  auto* impl = static_cast<V8ValueImpl*>(value.get());
  CefRefPtr<V8ContextImpl> context = static_cast<V8ContextImpl*>(CefV8Context::GetCurrentContext().get());
  if (!impl || !impl->IsValid() || !context)
    return std::string();
  return ValueToCefString(context->js(), impl->value()).ToString();
}

std::string Argument(const CefV8ValueList& arguments, size_t index) {
  // A missing argument becomes an empty string, while an explicit undefined becomes "undefined".
  return index < arguments.size() ? Text(arguments[index]) : std::string();
}

struct ConsoleLevel {
  const char* name;
  cef_log_severity_t level;
};

// Serves both to create the console's functions and to recognise them in Execute, so a new row is
// enough to add a level.
constexpr ConsoleLevel kConsoleLevels[] = {{"debug", LOGSEVERITY_DEBUG},
                                           {"log", LOGSEVERITY_INFO},
                                           {"info", LOGSEVERITY_INFO},
                                           {"warn", LOGSEVERITY_WARNING},
                                           {"error", LOGSEVERITY_ERROR}};

// The native side of every binding of one context. It holds the frame, not
// the other way round, so a collected context lets go of its frame.
class PageFunctions : public CefV8Handler, public CefV8Accessor {
 public:
  explicit PageFunctions(CefRefPtr<RendererFrame> frame) : frame_(frame) {}

  void set_location(CefRefPtr<CefV8Value> location) { location_ = location; }

  // The object a function was called on is ignored, so a name must mean the same wherever this
  // handler is installed. False reports a name as not handled. Calls such as console.log or reload
  // leave retval unset, as they have no result.
  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value>,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString&) override {
    const std::string function = name.ToString();
    for (const ConsoleLevel& console : kConsoleLevels) {
      if (function == console.name) {
        Log(console.level, arguments);
        return true;
      }
    }
    if (function == "alert" || function == "confirm" || function == "prompt")
      retval = Dialog(function, arguments);
    else if (function == "open")
      retval = Open(arguments);
    else if (function == "assign" || function == "replace")
      frame_->Navigate(Resolve(Argument(arguments, 0)), NAVIGATION_OTHER);
    else if (function == "reload")
      frame_->Navigate(frame_->GetURL().ToString(), NAVIGATION_RELOAD);
    else if (function == "toString")
      retval = CefV8Value::CreateString(frame_->GetURL());
    else
      return false;
    return true;
  }

  // Shared by three objects: document asks for title, location for href and the window for
  // location.
  bool Get(const CefString& name, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval, CefString&) override {
    const std::string property = name.ToString();
    if (property == "title")
      retval = CefV8Value::CreateString(frame_->title());
    else if (property == "href")
      retval = CefV8Value::CreateString(frame_->GetURL());
    else if (property == "location")
      retval = location_;
    else
      return false;
    return true;
  }

  bool Set(const CefString& name, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value> value, CefString&) override {
    const std::string property = name.ToString();
    // The new title goes to the frame, and Get reads it back from there, so no copy is kept here.
    if (property == "title")
      frame_->SetTitle(Text(value));
    else if (property == "href" || property == "location")
      frame_->Navigate(Resolve(Text(value)), NAVIGATION_OTHER);
    else
      return false;
    return true;
  }

 private:
  std::string Resolve(const std::string& reference) const {
    return platform::url::Resolve(frame_->GetURL().ToString(), reference);
  }

  void Log(cef_log_severity_t level, const CefV8ValueList& arguments) {
    std::string message;
    // Arguments are joined with single spaces: log("a", 1) gives "a 1".
    for (size_t i = 0; i < arguments.size(); ++i)
      message += (i ? " " : "") + Text(arguments[i]);
    std::string source;
    int line = 0;
    CefRefPtr<CefV8StackTrace> stack = CefV8StackTrace::GetCurrent(1);
    if (stack && stack->GetFrameCount() > 0) {
      source = stack->GetFrame(0)->GetScriptName().ToString();
      line = stack->GetFrame(0)->GetLineNumber();
    }
    frame_->AddConsoleMessage(level, message, source, line);
  }

  CefRefPtr<CefV8Value> Dialog(const std::string& function, const CefV8ValueList& arguments) {
    const cef_jsdialog_type_t type = function == "alert"     ? JSDIALOGTYPE_ALERT
                                     : function == "confirm" ? JSDIALOGTYPE_CONFIRM
                                                             : JSDIALOGTYPE_PROMPT;
    const std::string default_text = type == JSDIALOGTYPE_PROMPT ? Argument(arguments, 1) : std::string();
    const std::optional<RendererFrame::DialogResult> result =
        frame_->RunDialog(type, Argument(arguments, 0), default_text);
    // No result at all counts as a dismissed dialog: confirm then gives false and prompt gives
    // null. For alert the outcome makes no difference.
    const bool success = result && result->success;
    switch (type) {
      case JSDIALOGTYPE_ALERT:
        return CefV8Value::CreateUndefined();
      case JSDIALOGTYPE_CONFIRM:
        return CefV8Value::CreateBool(success);
      case JSDIALOGTYPE_PROMPT:
        break;
    }
    return success ? CefV8Value::CreateString(result->user_input) : CefV8Value::CreateNull();
  }

  // Popups open outside this renderer, so the page never gets a window.
  CefRefPtr<CefV8Value> Open(const CefV8ValueList& arguments) {
    frame_->OpenPopup(Resolve(Argument(arguments, 0)), Argument(arguments, 1));
    return CefV8Value::CreateNull();
  }

  CefRefPtr<RendererFrame> frame_;
  CefRefPtr<CefV8Value> location_;

  IMPLEMENT_REFCOUNTING(PageFunctions);
};

void AddFunctions(CefRefPtr<CefV8Value> object,
                  CefRefPtr<CefV8Handler> handler,
                  std::initializer_list<const char*> names) {
  for (const char* name : names)
    object->SetValue(name, CefV8Value::CreateFunction(name, handler), V8_PROPERTY_ATTRIBUTE_NONE);
}

}  // namespace

void InstallPageBindings(CefRefPtr<RendererFrame> frame, CefRefPtr<V8ContextImpl> context) {
  CefRefPtr<PageFunctions> functions = new PageFunctions(frame);
  CefRefPtr<CefV8Value> window = context->GetGlobal();
  // Fixed, so that scripts can neither reassign nor delete it; document below is treated alike.
  window->SetValue("window", window, kFixed);

  CefRefPtr<CefV8Value> console = CefV8Value::CreateObject(nullptr, nullptr);
  for (const ConsoleLevel& level : kConsoleLevels)
    AddFunctions(console, functions, {level.name});
  window->SetValue("console", console, V8_PROPERTY_ATTRIBUTE_NONE);
  AddFunctions(window, functions, {"alert", "confirm", "prompt", "open"});

  // With functions as its accessor, reads and writes of title end up in Get and Set.
  CefRefPtr<CefV8Value> document = CefV8Value::CreateObject(functions, nullptr);
  document->SetValue("title", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE);
  window->SetValue("document", document, kFixed);

  CefRefPtr<CefV8Value> location = CefV8Value::CreateObject(functions, nullptr);
  location->SetValue("href", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE);
  AddFunctions(location, functions, {"assign", "replace", "reload", "toString"});
  // location is built with functions as its accessor, and functions must return location for
  // window.location, so this second link can only be made afterwards.
  functions->set_location(location);
  // The global was not created here with an accessor, as document and location were, so this
  // property is attached by itself. It is not read-only, which lets an assignment to location
  // reach Set and navigate.
  static_cast<V8ValueImpl*>(window.get())->DefineAccessor("location", functions, V8_PROPERTY_ATTRIBUTE_DONTDELETE);
}

}  // namespace cef_internal
