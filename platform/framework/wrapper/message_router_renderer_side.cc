// The renderer side of the message router: the page's query and cancel
// functions and the callbacks of its pending queries.
#include <map>
#include <utility>

#include "include/wrapper/cef_message_router.h"
#include "platform/framework/wrapper/message_router_messages.h"

namespace {

// What is kept of a query until it is settled. Either callback may be null, as the page may leave
// both out.
struct Request {
  CefRefPtr<CefV8Value> on_success;
  CefRefPtr<CefV8Value> on_failure;
  bool persistent;
};

// (context id, request id).
using RequestKey = std::pair<int, int>;

// The ending starts with the quote that closes the member's name: "onSuccess" with "' must have
// type function" reads "Invalid arguments; object member 'onSuccess' must have type function".
std::string MemberError(const char* member, const char* ending) {
  return std::string("Invalid arguments; object member '") + member + ending;
}

// The optional member `name` of `object`: null when absent, else the value
// when `has_type` accepts it; `error` is set otherwise.
CefRefPtr<CefV8Value> OptionalMember(CefRefPtr<CefV8Value> object,
                                     const char* name,
                                     bool (CefV8Value::*has_type)(),
                                     const char* ending,
                                     CefString& error) {
  // Absence and a wrong type both return null, so callers tell them apart by whether error was
  // set. A member that is present but null or undefined counts as a wrong type.
  if (!object->HasValue(name))
    return nullptr;
  CefRefPtr<CefV8Value> value = object->GetValue(name);
  if (!value || !((*value).*has_type)()) {
    error = MemberError(name, ending);
    return nullptr;
  }
  return value;
}

// Keeps the pending queries of the page contexts in this renderer. Query stores the callbacks
// under a (context id, request id) key and sends that key to the browser; OnAnswer finds them
// again by the same key. Cancel, a final answer, a failed send or the release of the context
// removes the entry. A key in requests_ always has its context in contexts_, so contexts are added
// before their queries and removed after them.
class RendererSide : public CefMessageRouterRendererSide {
 public:
  explicit RendererSide(const CefMessageRouterConfig& config)
      : config_(config),
        query_message_(message_router::QueryMessageName(config)),
        cancel_message_(message_router::CancelMessageName(config)) {}

  int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) override {
    int count = 0;
    // A null browser or context acts as a wildcard, so passing null for both counts the whole map.
    // The at() lookup relies on the context of every pending request still being registered.
    for (const auto& entry : requests_) {
      CefRefPtr<CefV8Context> owner = contexts_.at(entry.first.first);
      if ((!browser || owner->GetBrowser()->IsSame(browser)) && (!context || owner->IsSame(context)))
        ++count;
    }
    return count;
  }

  void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context) override {
    ContextId(context);
    CefRefPtr<CefV8Value> window = context->GetGlobal();
    // One handler serves both functions and tells them apart by name in Execute. It holds a
    // reference to the router, so the router lives as long as a page can still call them.
    CefRefPtr<CefV8Handler> functions = new Functions(this);
    // With these attributes page scripts can neither replace nor delete the functions, and they do
    // not show up when the window's properties are enumerated.
    const auto attributes = static_cast<cef_v8_propertyattribute_t>(
        V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM | V8_PROPERTY_ATTRIBUTE_DONTDELETE);
    for (const CefString& name : {config_.js_query_function, config_.js_cancel_function})
      window->SetValue(name, CefV8Value::CreateFunction(name, functions), attributes);
  }

  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context) override {
    const int context_id = FindContextId(context);
    // A context that was never registered has no queries to cancel.
    if (context_id == 0)
      return;
    for (auto it = requests_.begin(); it != requests_.end();) {
      if (it->first.first == context_id) {
        // The browser side is told about each query the page leaves behind, since nobody remains
        // to receive its answer. No failure callback runs here.
        SendCancel(browser, context_id, it->first.second);
        it = requests_.erase(it);
      } else {
        ++it;
      }
    }
    // Comes after the loop, so that no request is left whose context id is missing from contexts_.
    contexts_.erase(context_id);
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    // Answers come back under the query message's name. Returning false for other messages leaves
    // them to the caller's other handlers.
    if (!message || message->GetName().ToString() != query_message_)
      return false;
    OnAnswer(browser, message->GetArgumentList());
    return true;
  }

 private:
  // The page's two functions.
  class Functions : public CefV8Handler {
   public:
    explicit Functions(CefRefPtr<RendererSide> router) : router_(router) {}

    bool Execute(const CefString& name,
                 CefRefPtr<CefV8Value>,
                 const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>& retval,
                 CefString& exception) override {
      // A call with bad arguments still returns true: it was handled, and CEF throws the text in
      // exception to the page. False is kept for a name that is neither function.
      if (name == router_->config_.js_query_function)
        retval = router_->Query(arguments, exception);
      else if (name == router_->config_.js_cancel_function)
        retval = router_->Cancel(arguments, exception);
      else
        return false;
      return true;
    }

   private:
    CefRefPtr<RendererSide> router_;

    IMPLEMENT_REFCOUNTING(Functions);
  };

  int ContextId(CefRefPtr<CefV8Context> context) {
    // Reuses the id of a known context, so calling this again from Query after OnContextCreated
    // adds no second entry.
    const int known = FindContextId(context);
    if (known != 0)
      return known;
    contexts_[++last_context_id_] = context;
    return last_context_id_;
  }

  int FindContextId(CefRefPtr<CefV8Context> context) const {
    // A linear search with IsSame, because two CefV8Context references can be distinct objects for
    // the same underlying context; comparing pointers could miss a match.
    for (const auto& [id, known] : contexts_) {
      if (known->IsSame(context))
        return id;
    }
    // Zero means unknown. Ids are incremented before use and so start at 1, which keeps zero free.
    return 0;
  }

  CefRefPtr<CefV8Value> Query(const CefV8ValueList& arguments, CefString& exception) {
    if (arguments.size() != 1 || !arguments[0]->IsObject()) {
      exception = "Invalid arguments; expecting a single object";
      return nullptr;
    }
    CefRefPtr<CefV8Value> query = arguments[0];
    CefRefPtr<CefV8Value> request = query->HasValue("request") ? query->GetValue("request") : nullptr;
    if (!request || !request->IsString()) {
      exception = MemberError("request", "' is required and must have type string");
      return nullptr;
    }
    // The optional members are checked in turn, and the first error stops the rest, so the page
    // sees the message for the first bad member. Nothing is stored or sent until all of them have
    // passed.
    Request pending;
    pending.on_success =
        OptionalMember(query, "onSuccess", &CefV8Value::IsFunction, "' must have type function", exception);
    if (exception.empty())
      pending.on_failure =
          OptionalMember(query, "onFailure", &CefV8Value::IsFunction, "' must have type function", exception);
    CefRefPtr<CefV8Value> persistent;
    if (exception.empty())
      persistent = OptionalMember(query, "persistent", &CefV8Value::IsBool, "' must have type boolean", exception);
    if (!exception.empty())
      return nullptr;
    // A missing persistent member means a query that ends with its first answer.
    pending.persistent = persistent && persistent->GetBoolValue();

    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    const int context_id = ContextId(context);
    const int request_id = ++last_request_id_;
    // Stored before sending, so the entry already exists by the time an answer can arrive.
    requests_[{context_id, request_id}] = pending;
    // A query that cannot leave the renderer will never be answered.
    if (!SendQuery(context, request_id, request->GetStringValue(), pending.persistent))
      requests_.erase({context_id, request_id});
    return CefV8Value::CreateInt(request_id);
  }

  CefRefPtr<CefV8Value> Cancel(const CefV8ValueList& arguments, CefString& exception) {
    if (arguments.size() != 1 || !arguments[0]->IsInt()) {
      exception = "Invalid arguments; expecting a single integer";
      return nullptr;
    }
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    // The key uses the calling page's own context, so a page cannot cancel another context's query
    // by passing its id. An unknown context gives id 0, under which no request is stored, and the
    // result is false.
    const int context_id = FindContextId(context);
    const int request_id = arguments[0]->GetIntValue();
    // Erasing doubles as the test for pending: an id that is unknown, already answered or already
    // canceled returns false and sends nothing. An answer still on its way finds no entry in
    // OnAnswer and is dropped.
    const bool pending = requests_.erase({context_id, request_id}) != 0;
    if (pending)
      SendCancel(context->GetBrowser(), context_id, request_id);
    return CefV8Value::CreateBool(pending);
  }

  bool SendQuery(CefRefPtr<CefV8Context> context, int request_id, const CefString& request, bool persistent) {
    using namespace message_router;
    CefRefPtr<CefFrame> frame = context->GetFrame();
    const int64_t frame_id = frame->GetIdentifier();
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(query_message_);
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetInt(kQueryFrameIdLow, FrameIdLow(frame_id));
    args->SetInt(kQueryFrameIdHigh, FrameIdHigh(frame_id));
    args->SetBool(kQueryIsMainFrame, frame->IsMain());
    // Query has just registered this context, so the lookup does not return 0 here.
    args->SetInt(kQueryContextId, FindContextId(context));
    args->SetInt(kQueryRequestId, request_id);
    args->SetString(kQueryRequest, request);
    args->SetBool(kQueryPersistent, persistent);
    return context->GetBrowser()->SendProcessMessage(PID_BROWSER, message);
  }

  void SendCancel(CefRefPtr<CefBrowser> browser, int context_id, int request_id) {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(cancel_message_);
    message->GetArgumentList()->SetInt(message_router::kCancelContextId, context_id);
    message->GetArgumentList()->SetInt(message_router::kCancelRequestId, request_id);
    browser->SendProcessMessage(PID_BROWSER, message);
  }

  void OnAnswer(CefRefPtr<CefBrowser> browser, CefRefPtr<CefListValue> args) {
    using namespace message_router;
    // Types are checked before the values are read; an answer of another shape is ignored and its
    // query stays pending.
    if (args->GetType(kAnswerContextId) != VTYPE_INT || args->GetType(kAnswerRequestId) != VTYPE_INT ||
        args->GetType(kAnswerSuccess) != VTYPE_BOOL)
      return;
    const RequestKey key{args->GetInt(kAnswerContextId), args->GetInt(kAnswerRequestId)};
    const bool success = args->GetBool(kAnswerSuccess);
    const auto request = requests_.find(key);
    const auto context = contexts_.find(key.first);
    // The answer must arrive through the browser that owns the context. Position 3 holds the
    // response string on success but the error code on failure, so the expected type depends on
    // the success flag.
    if (request == requests_.end() || context == contexts_.end() || !context->second->GetBrowser()->IsSame(browser) ||
        (success ? args->GetType(kAnswerResponse) != VTYPE_STRING
                 : args->GetType(kAnswerErrorCode) != VTYPE_INT || args->GetType(kAnswerErrorMessage) != VTYPE_STRING))
      return;
    // Copied because the entry may be erased on the next step, and because the callback may itself
    // call Query or Cancel and change the map.
    const Request pending = request->second;
    // A persistent query survives successes and ends with a failure; any other query ends with its
    // first answer. Three successes and a failure thus run a persistent query's onSuccess three
    // times and onFailure once.
    if (!success || !pending.persistent)
      requests_.erase(request);
    // A reference of its own keeps the context alive until Exit, even if the callback leads to its
    // removal from contexts_.
    CefRefPtr<CefV8Context> owner = context->second;
    if (!owner->Enter())
      return;
    CefRefPtr<CefV8Value> callback = success ? pending.on_success : pending.on_failure;
    CefV8ValueList values;
    if (success) {
      values.push_back(CefV8Value::CreateString(args->GetString(kAnswerResponse)));
    } else {
      values.push_back(CefV8Value::CreateInt(args->GetInt(kAnswerErrorCode)));
      values.push_back(CefV8Value::CreateString(args->GetString(kAnswerErrorMessage)));
    }
    if (callback)
      callback->ExecuteFunctionWithContext(owner, nullptr, values);
    owner->Exit();
  }

  const CefMessageRouterConfig config_;
  const std::string query_message_;
  const std::string cancel_message_;
  std::map<int, CefRefPtr<CefV8Context>> contexts_;
  std::map<RequestKey, Request> requests_;
  int last_context_id_ = 0;
  // Shared by all contexts, so request ids are not consecutive within one page.
  int last_request_id_ = 0;

  IMPLEMENT_REFCOUNTING(RendererSide);
};

}  // namespace

CefRefPtr<CefMessageRouterRendererSide> CefMessageRouterRendererSide::Create(const CefMessageRouterConfig& config) {
  return new RendererSide(config);
}
