// The browser side of the message router: pending queries, the handlers they
// are offered to, and the answers that travel back to the page.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_message_router.h"
#include "platform/framework/wrapper/message_router_messages.h"

namespace {

using Handler = CefMessageRouterBrowserSide::Handler;

// One outcome for both cases; `success` tells which of the other fields count.
struct Answer {
  bool success;
  CefString response;  // On success.
  int error_code;      // On failure, with the message.
  CefString error_message;
};

// A question from a page. The context and request ids come from the renderer and go back in the
// answer so that it can find its query; the key in `queries_` is this side's own number.
struct Query {
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefFrame> frame;
  int context_id;
  int request_id;
  bool persistent;
  Handler* handler = nullptr;  // Null until claimed.
};

// The router's state, shared with the callbacks through weak pointers so an
// answer that comes after the router is gone finds nothing and is dropped.
class RouterCore : public std::enable_shared_from_this<RouterCore> {
 public:
  explicit RouterCore(const CefMessageRouterConfig& config)
      : config_(config),
        query_message_(message_router::QueryMessageName(config)),
        cancel_message_(message_router::CancelMessageName(config)) {}

  bool AddHandler(Handler* handler, bool first) {
    // Null and repeated handlers are refused, so the list holds a handler at most once.
    if (!handler || std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end())
      return false;
    handlers_.insert(first ? handlers_.begin() : handlers_.end(), handler);
    return true;
  }

  bool RemoveHandler(Handler* handler) {
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
      return false;
    // Done first, because claimed queries hold a raw pointer to the handler. It still hears
    // OnQueryCanceled for each, and their pages get the canceled failure.
    CancelMatching([&](const Query& query) { return query.handler == handler; }, true);
    // Searches the list again, since the cancel callbacks may have added or removed handlers.
    handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
    return true;
  }

  void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) {
    CancelMatching([&](const Query& query) { return Matches(query, browser, handler); }, true);
  }

  // With a null handler this also counts a query that is still being offered, which CancelMatching
  // would leave alone.
  int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) const {
    return static_cast<int>(std::count_if(queries_.begin(), queries_.end(),
                                          [&](const auto& entry) { return Matches(entry.second, browser, handler); }));
  }

  // Used when the browser closes or its render process ends, so only the handlers are told, not
  // the page.
  void CancelBrowser(CefRefPtr<CefBrowser> browser) {
    CancelMatching([&](const Query& query) { return Matches(query, browser, nullptr); }, false);
  }

  // Covers frames nested inside the given one as well, since navigating it replaces them too. The
  // page gets no answer.
  void CancelFrame(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
    if (!frame)
      return;
    const int64_t frame_id = frame->GetIdentifier();
    CancelMatching(
        [&](const Query& query) { return Matches(query, browser, nullptr) && IsWithin(query.frame, frame_id); }, false);
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message) {
    if (!browser || !message)
      return false;
    const std::string name = message->GetName().ToString();
    if (name == query_message_)
      OnQueryMessage(browser, message->GetArgumentList());
    else if (name == cancel_message_)
      OnCancelMessage(browser, message->GetArgumentList());
    else
      return false;
    // A malformed message under either name also counts as handled.
    return true;
  }

  // From any thread; delivered on the UI thread in the order of the calls.
  static void Post(std::weak_ptr<RouterCore> core, int64_t query_id, Answer answer) {
    // Posted even from the UI thread, so an answer given inside OnQuery arrives after the query
    // has been marked as claimed. The task holds only a weak pointer; locking it keeps the core
    // alive while Deliver runs.
    CefPostTask(TID_UI, base::Closure([core, query_id, answer] {
                  if (std::shared_ptr<RouterCore> live = core.lock())
                    live->Deliver(query_id, answer);
                }));
  }

 private:
  // A null browser or handler matches any. Browsers are compared by identifier, not by pointer.
  static bool Matches(const Query& query, CefRefPtr<CefBrowser> browser, Handler* handler) {
    return (!browser || query.browser->GetIdentifier() == browser->GetIdentifier()) &&
           (!handler || query.handler == handler);
  }

  // Whether `frame` is the frame `frame_id` or lies inside it.
  static bool IsWithin(CefRefPtr<CefFrame> frame, int64_t frame_id) {
    // Climbs from the frame to its ancestors: for a query in frame 7 with parent 3, a search for 3
    // misses at 7 and matches one step up.
    for (; frame; frame = frame->GetParent()) {
      if (frame->GetIdentifier() == frame_id)
        return true;
    }
    return false;
  }

  void OnQueryMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefListValue> args) {
    using namespace message_router;
    // The count is checked first, so the type checks stay within the list. A message of the wrong
    // shape is dropped without an answer, as its ids cannot be relied on to address one.
    if (args->GetSize() != kQueryArgumentCount || args->GetType(kQueryFrameIdLow) != VTYPE_INT ||
        args->GetType(kQueryFrameIdHigh) != VTYPE_INT || args->GetType(kQueryIsMainFrame) != VTYPE_BOOL ||
        args->GetType(kQueryContextId) != VTYPE_INT || args->GetType(kQueryRequestId) != VTYPE_INT ||
        args->GetType(kQueryRequest) != VTYPE_STRING || args->GetType(kQueryPersistent) != VTYPE_BOOL)
      return;
    const int context_id = args->GetInt(kQueryContextId);
    const int request_id = args->GetInt(kQueryRequestId);
    const int64_t frame_id = JoinFrameId(args->GetInt(kQueryFrameIdLow), args->GetInt(kQueryFrameIdHigh));
    // The frame's address as this process knows it decides, not the
    // renderer's account of it.
    CefRefPtr<CefFrame> frame = browser->GetFrame(frame_id);
    // A frame that has gone or whose origin is not allowed fails at once, before any query is
    // recorded or any handler asked.
    if (!frame || !config_.AllowsOrigin(frame->GetURL())) {
      SendFailure(browser, context_id, request_id, kCanceledErrorCode, kCanceledErrorMessage);
      return;
    }
    // Numbers start at 1 and are not reused within a router, so a late answer cannot reach a newer
    // query.
    const int64_t query_id = ++last_query_id_;
    const bool persistent = args->GetBool(kQueryPersistent);
    // Recorded before the handlers are asked, so the callback they receive already refers to an
    // entry. The handler is left at its default of null.
    queries_[query_id] = Query{browser, frame, context_id, request_id, persistent};
    CefRefPtr<Callback> callback = new Callback(weak_from_this(), query_id);
    const CefString request = args->GetString(kQueryRequest);
    // A handler may remove handlers while it runs; only those still present
    // are asked.
    const std::vector<Handler*> handlers = handlers_;
    for (Handler* handler : handlers) {
      // Checked against the live list, since the loop walks a copy whose pointers may have been
      // removed meanwhile.
      if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
        continue;
      if (handler->OnQuery(browser, frame, query_id, request, persistent, callback)) {
        // Looked up afresh because the handler's code has run since the entry was made. Setting
        // the handler is what opens the query to Deliver and CancelMatching; the remaining
        // handlers are not asked.
        const auto query = queries_.find(query_id);
        if (query != queries_.end())
          query->second.handler = handler;
        return;
      }
    }
    // Nobody claimed the query. With the entry gone, a callback that a handler kept finds nothing,
    // and the page gets exactly one failure.
    queries_.erase(query_id);
    SendFailure(browser, context_id, request_id, kCanceledErrorCode, kCanceledErrorMessage);
  }

  void OnCancelMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefListValue> args) {
    using namespace message_router;
    if (args->GetSize() != kCancelArgumentCount || args->GetType(kCancelContextId) != VTYPE_INT ||
        args->GetType(kCancelRequestId) != VTYPE_INT)
      return;
    const int context_id = args->GetInt(kCancelContextId);
    const int request_id = args->GetInt(kCancelRequestId);
    // The page gave the query up itself, so only the handler is told. A query that was already
    // answered or canceled matches nothing.
    CancelMatching(
        [&](const Query& query) {
          // All three must agree, as two browsers may use the same context and request ids.
          return Matches(query, browser, nullptr) && query.context_id == context_id && query.request_id == request_id;
        },
        false);
  }

  void Deliver(int64_t query_id, const Answer& answer) {
    const auto it = queries_.find(query_id);
    // Drops answers to queries that have ended or that no handler claimed.
    if (it == queries_.end() || !it->second.handler)
      return;
    // A copy, because the entry may be erased before the answer is sent.
    const Query query = it->second;
    // A persistent query survives each success and ends with a failure: Success, Success, Failure
    // sends three answers, and a fourth finds no entry. Other queries end with their first answer.
    if (!answer.success || !query.persistent)
      queries_.erase(it);
    if (answer.success)
      SendSuccess(query.browser, query.context_id, query.request_id, answer.response);
    else
      SendFailure(query.browser, query.context_id, query.request_id, answer.error_code, answer.error_message);
  }

  // Ends the matching claimed queries; with `notify_page` their pages get
  // the canceled failure.
  template <class Predicate>
  void CancelMatching(Predicate matches, bool notify_page) {
    // Matching queries are taken out of the map first and their handlers told afterwards.
    // OnQueryCanceled may call back into the router and change `queries_`, which would upset a
    // loop still walking it, and such a call no longer sees these queries.
    std::vector<std::pair<int64_t, Query>> canceled;
    for (auto it = queries_.begin(); it != queries_.end();) {
      // A query still being offered has no handler to tell and is skipped.
      if (it->second.handler && matches(it->second)) {
        canceled.emplace_back(*it);
        it = queries_.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& [query_id, query] : canceled) {
      if (notify_page) {
        SendFailure(query.browser, query.context_id, query.request_id, message_router::kCanceledErrorCode,
                    message_router::kCanceledErrorMessage);
      }
      query.handler->OnQueryCanceled(query.browser, query.frame, query_id);
    }
  }

  // Answers travel under the same message name as queries. The ids and the success flag are common
  // to both kinds; the senders add either the response or the error.
  CefRefPtr<CefProcessMessage> NewAnswer(int context_id, int request_id, bool success) const {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(query_message_);
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetInt(message_router::kAnswerContextId, context_id);
    args->SetInt(message_router::kAnswerRequestId, request_id);
    args->SetBool(message_router::kAnswerSuccess, success);
    return message;
  }

  void SendSuccess(CefRefPtr<CefBrowser> browser, int context_id, int request_id, const CefString& response) {
    CefRefPtr<CefProcessMessage> message = NewAnswer(context_id, request_id, true);
    message->GetArgumentList()->SetString(message_router::kAnswerResponse, response);
    browser->SendProcessMessage(PID_RENDERER, message);
  }

  void SendFailure(CefRefPtr<CefBrowser> browser,
                   int context_id,
                   int request_id,
                   int error_code,
                   const CefString& error_message) {
    CefRefPtr<CefProcessMessage> message = NewAnswer(context_id, request_id, false);
    message->GetArgumentList()->SetInt(message_router::kAnswerErrorCode, error_code);
    message->GetArgumentList()->SetString(message_router::kAnswerErrorMessage, error_message);
    browser->SendProcessMessage(PID_RENDERER, message);
  }

  // What handlers answer through. It holds only a weak pointer and a number, so it may be kept
  // longer than the router and called more than once; Deliver decides whether an answer still
  // counts.
  class Callback : public CefMessageRouterBrowserSide::Callback {
   public:
    Callback(std::weak_ptr<RouterCore> core, int64_t query_id) : core_(core), query_id_(query_id) {}

    void Success(const CefString& response) override { Post(core_, query_id_, Answer{true, response, 0, CefString()}); }
    void Failure(int error_code, const CefString& error_message) override {
      Post(core_, query_id_, Answer{false, CefString(), error_code, error_message});
    }

   private:
    const std::weak_ptr<RouterCore> core_;
    const int64_t query_id_;

    IMPLEMENT_REFCOUNTING(Callback);
  };

  const CefMessageRouterConfig config_;
  const std::string query_message_;
  const std::string cancel_message_;
  // Not owned, and kept in the order they are asked.
  std::vector<Handler*> handlers_;
  // Keyed by the numbers given out in OnQueryMessage, and holds both claimed queries and those
  // still being offered.
  std::map<int64_t, Query> queries_;
  int64_t last_query_id_ = 0;
};

// The object the application holds; it passes each call on to the core. It has the lasting strong
// reference to that core, so releasing it turns outstanding callbacks into calls without effect.
class BrowserSide : public CefMessageRouterBrowserSide {
 public:
  explicit BrowserSide(const CefMessageRouterConfig& config) : core_(std::make_shared<RouterCore>(config)) {}

  bool AddHandler(Handler* handler, bool first) override { return core_->AddHandler(handler, first); }
  bool RemoveHandler(Handler* handler) override { return core_->RemoveHandler(handler); }
  void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) override {
    core_->CancelPending(browser, handler);
  }
  int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) override {
    return core_->GetPendingCount(browser, handler);
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { core_->CancelBrowser(browser); }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override { core_->CancelBrowser(browser); }
  // Only the navigating frame and the frames inside it lose their queries; the rest of the browser
  // keeps its own.
  void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {
    core_->CancelFrame(browser, frame);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    return core_->OnProcessMessageReceived(browser, message);
  }

 private:
  std::shared_ptr<RouterCore> core_;

  IMPLEMENT_REFCOUNTING(BrowserSide);
};

}  // namespace

CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(const CefMessageRouterConfig& config) {
  return new BrowserSide(config);
}
