// Process messages from a renderer as the browser side of the message
// router receives them, with a handler that answers as the request text
// tells it: a malformed message is ignored, a query nobody claims and a
// query from a frame that may not query fail with -1, and a claimed query
// reaches the page with exactly the answers the answer rules let through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/check.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_message_router.h"
#include "platform/framework/ipc/value_serialization.h"
#include "platform/runloop/run_loop.h"
#include "tests/support/recording_browser.h"

namespace {

using Callback = CefMessageRouterBrowserSide::Callback;

// An array and not a pointer, because the length of the word is taken with sizeof.
const char kClaim[] = "Claim";
constexpr int64_t kAllowedFrame = 1;  // The recording browser's main frame, on the local server.

struct Answer {
  int context_id;
  int request_id;
  bool success;
  int error_code;
  std::string text;
  bool operator==(const Answer& o) const {
    return context_id == o.context_id && request_id == o.request_id && success == o.success &&
           error_code == o.error_code && text == o.text;
  }
};

// Turns each message the router sends back into an Answer, in order of arrival, after checking its
// layout. The first two arguments are the context and request ids that tie the answer to its
// query.
class AnsweredBrowser : public test_support::RecordingBrowser {
 public:
  bool SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override {
    FUZZ_CHECK(target == PID_RENDERER && message->GetName().ToString() == "PrinterMsg",
               "the router only ever sends answers to the renderer");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // The type is tested before the value is read; an argument of another type counts as false
    // here and is caught by the next check.
    const bool success = args->GetType(2) == VTYPE_BOOL && args->GetBool(2);
    FUZZ_CHECK(args->GetType(0) == VTYPE_INT && args->GetType(1) == VTYPE_INT && args->GetType(2) == VTYPE_BOOL,
               "an answer names its query");
    // The third argument picks the layout: true is followed by the text alone, four arguments in
    // all, and false by a code and a text, five in all.
    if (success) {
      FUZZ_CHECK(args->GetSize() == 4 && args->GetType(3) == VTYPE_STRING, "a success carries its text");
      answers.push_back({args->GetInt(0), args->GetInt(1), true, 0, args->GetString(3).ToString()});
    } else {
      FUZZ_CHECK(args->GetSize() == 5 && args->GetType(3) == VTYPE_INT && args->GetType(4) == VTYPE_STRING,
                 "a failure carries its code and text");
      answers.push_back({args->GetInt(0), args->GetInt(1), false, args->GetInt(3), args->GetString(4).ToString()});
    }
    return true;
  }
  std::vector<Answer> answers;
};

// Claims requests that hold the claim word; each "s" after it answers a
// success, each "f" a failure, each "k" keeps the callback for later.
class DirectedHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64_t, const CefString& request, bool,
               CefRefPtr<Callback> callback) override {
    const std::string text = request.ToString();
    const size_t claim = text.find(kClaim);
    if (claim == std::string::npos)
      return false;
    // sizeof counts the closing zero, so one is taken off: "xClaimsk" leaves "sk". The loop goes
    // on after a final answer, so the callback can be called more often than the rules allow;
    // Expected works out which calls get through.
    for (char c : text.substr(claim + sizeof(kClaim) - 1)) {
      if (c == 's')
        callback->Success("s");
      else if (c == 'f')
        callback->Failure(5, "f");
      else if (c == 'k')
        kept.push_back(callback);
    }
    return true;
  }
  // These references keep the callbacks alive after OnQuery returns, so they can be answered once
  // all messages are read.
  std::vector<CefRefPtr<Callback>> kept;
};

// Answers are posted and not sent directly, so browser->answers is complete only after this has
// drained the loop.
void RunPostedAnswers() {
  while (platform::RunLoop::Main()->RunOnce() > 0) {
  }
}

struct Query {
  // Stays false on every early return of Read, and in the empty Query used for messages that are
  // no query.
  bool well_formed = false;
  int context_id = 0, request_id = 0;
  int64_t frame_id = 0;
  std::string request;
  bool persistent = false;
};

Query Read(CefRefPtr<CefListValue> args) {
  // The third argument must be a bool but is not used further.
  const CefValueType kinds[] = {VTYPE_INT, VTYPE_INT, VTYPE_BOOL, VTYPE_INT, VTYPE_INT, VTYPE_STRING, VTYPE_BOOL};
  Query query;
  if (args->GetSize() != 7)
    return query;
  for (int i = 0; i < 7; ++i) {
    if (args->GetType(static_cast<size_t>(i)) != kinds[i])
      return query;
  }
  query.well_formed = true;
  // The frame id comes as two ints, the low half first. Going through uint32_t stops a negative
  // low half from filling the high one: low -1 and high 0 give 4294967295, not -1.
  query.frame_id = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(args->GetInt(1))) << 32) |
                                        static_cast<uint32_t>(args->GetInt(0)));
  query.context_id = args->GetInt(3);
  query.request_id = args->GetInt(4);
  query.request = args->GetString(5).ToString();
  query.persistent = args->GetBool(6);
  return query;
}

// The answers the page gets at once for `query`.
std::vector<Answer> Expected(const Query& query) {
  const Answer canceled{query.context_id, query.request_id, false, -1, "The query has been canceled"};
  const size_t claim = query.request.find(kClaim);
  // A frame that may not query and a request without the claim word look the same to the page.
  if (query.frame_id != kAllowedFrame || claim == std::string::npos)
    return {canceled};
  std::vector<Answer> answers;
  for (char c : query.request.substr(claim + sizeof(kClaim) - 1)) {
    // A "k" answers nothing at once, so a claim followed by no "s" or "f" gives an empty list.
    if (c != 's' && c != 'f')
      continue;
    answers.push_back(c == 's' ? Answer{query.context_id, query.request_id, true, 0, "s"}
                               : Answer{query.context_id, query.request_id, false, 5, "f"});
    // A failure ends any query, a success only one that is not persistent. "Claimssfs" gives two
    // successes and a failure when persistent, and one success otherwise.
    if (!query.persistent || c == 'f')
      break;
  }
  return answers;
}

}  // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CefSettings settings;
  settings.command_line_args_disabled = 1;
  // Answers travel through the UI thread's queue, which only an initialised
  // framework (and so a display) runs.
  FUZZ_CHECK(CefInitialize(CefMainArgs(0, nullptr), settings, nullptr, nullptr),
             "the framework starts (is there a display?)");
  return 0;
}

// Reads the input as a row of messages until one cannot be read. One router, browser and handler
// serve them all, so a query can still be open when later messages, cancels among them, arrive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ipc::Message payload;
  payload.payload.assign(data, data + size);
  ipc::MessageReader reader(payload);
  CefRefPtr<AnsweredBrowser> browser = new AnsweredBrowser();
  DirectedHandler handler;
  CefRefPtr<CefMessageRouterBrowserSide> router = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  router->AddHandler(&handler, false);
  std::vector<std::pair<int, int>> claimed;
  while (CefRefPtr<CefProcessMessage> message = ipc::ReadProcessMessage(reader)) {
    // Marks where this message's answers begin; those of earlier messages stay in the list.
    const size_t before = browser->answers.size();
    const std::string name = message->GetName().ToString();
    const bool taken = router->OnProcessMessageReceived(browser, PID_RENDERER, message);
    RunPostedAnswers();
    const std::vector<Answer> seen(browser->answers.begin() + static_cast<std::ptrdiff_t>(before),
                                   browser->answers.end());
    // The name alone decides: a malformed query is taken too, but gets no answer.
    FUZZ_CHECK(taken == (name == "PrinterMsg" || name == "PrinterCancelMsg"), "the router takes its own messages");
    const Query query = name == "PrinterMsg" ? Read(message->GetArgumentList()) : Query();
    if (!query.well_formed) {
      FUZZ_CHECK(seen.empty(), "cancels, malformed queries and other messages are not answered");
      continue;
    }
    FUZZ_CHECK(seen == Expected(query), "the page gets exactly the answers the rules let through");
    // The same two conditions under which Expected sees a claim. The ids are noted even when the
    // query is already finished.
    if (query.frame_id == kAllowedFrame && query.request.find(kClaim) != std::string::npos)
      claimed.emplace_back(query.context_id, query.request_id);
  }
  const size_t before = browser->answers.size();
  // Some of these queries may be finished or cancelled by now, so fewer answers than callbacks may
  // arrive. The checks below therefore set no least number and look only at those that do.
  for (CefRefPtr<Callback>& callback : handler.kept)
    callback->Success("k");
  RunPostedAnswers();
  for (size_t i = before; i < browser->answers.size(); ++i) {
    const Answer& late = browser->answers[i];
    FUZZ_CHECK(late.success && late.text == "k", "only the late answers arrive late");
    bool known = false;
    for (const auto& [context_id, request_id] : claimed)
      known = known || (context_id == late.context_id && request_id == late.request_id);
    FUZZ_CHECK(known, "a late answer goes to a query that was claimed");
  }
  // The router was given a plain pointer to this local handler, so it is taken off before the
  // function ends.
  router->RemoveHandler(&handler);
  return 0;
}
