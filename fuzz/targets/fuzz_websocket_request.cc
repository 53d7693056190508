// A WebSocket request as the router hands it to the WebSocket handler, with
// a client that records what the request asks of it; and the same bytes as
// a text from the server, delivered to the page as a web_message call.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/support/check.h"
#include "services/window/window_command.h"
#include "fuzz/support/inline_main_loop.h"
#include "fuzz/support/page_statement.h"
#include "fuzz/support/request_json.h"
#include "services/websocket/web_socket_factory.h"
#include "services/websocket/web_socket_handle.h"
#include "tests/support/recording_browser.h"

namespace {

using fuzz_support::Find;
using fuzz_support::IsOneCall;
using fuzz_support::Number;
using fuzz_support::ParseRequest;
using fuzz_support::Text;
using test_support::RecordingBrowser;
using test_support::RecordingCallback;

// All three operations write to one list, so a test can compare their order as well as their
// arguments.
class RecordingFactory : public WebSocketFactory {
 public:
  // Each connect reports success, and the integer argument is left out of the record.
  bool CreateWebSocket(std::string url, int) override {
    calls.push_back("connect " + url);
    return true;
  }
  void PushMessage(std::string text, std::string) override { calls.push_back("send " + text); }
  void CloseWebSocket() override { calls.push_back("close"); }
  std::vector<std::string> calls;
};

// "WSSwitch" as an integer tested against 0; what is no number is 0.
bool SwitchedOn(const Json::Value& value) {
  if (value.isBool())
    return value.asBool();
  // A fraction is cut towards zero before the test: 0.5 becomes 0 and counts as off, -1.5 becomes
  // -1 and counts as on.
  if (value.isDouble() && !value.isIntegral())
    return std::trunc(value.asDouble()) != 0;
  if (value.isNumeric())
    return value.asDouble() != 0;
  return false;
}

// The switch is acted on before the message, and one request may do both: WSSwitch 1, WSIP "h" and
// WSMessage "hi" give "connect h", then "send hi".
std::vector<std::string> ExpectedCalls(const Json::Value& request) {
  std::vector<std::string> calls;
  if (const Json::Value* on = Find(request, "WSSwitch")) {
    const Json::Value* address = Find(request, "WSIP");
    // A WSIP that is absent or no string still connects, with an empty address; for a close it
    // does not matter.
    calls.push_back(SwitchedOn(*on) ? "connect " + (address && address->isString() ? address->asString() : "")
                                    : "close");
  }
  if (const Json::Value* message = Find(request, "WSMessage")) {
    if (message->isString())
      calls.push_back("send " + message->asString());
  }
  return calls;
}

// The expected result is worked out from the text the handler saw, after CefString has converted
// the bytes, and not from the raw input.
void CheckRequest(RecordingFactory& factory, const std::string& bytes) {
  const CefString request(bytes);
  CefRefPtr<RecordingBrowser> browser = new RecordingBrowser(3);
  CefRefPtr<RecordingCallback> callback = new RecordingCallback();
  client::WebSocketHandle::Handler handler;
  const bool claimed = handler.OnQuery(browser, browser->GetMainFrame(), 1, request, false, callback);

  const std::string text = request.ToString();
  const std::optional<Json::Value> root = ParseRequest(text);
  // An object without a WebSocket member is left to other handlers even if the word stands
  // elsewhere in it, as in {"a":"WebSocket"}. Text that is no JSON but has the word is still
  // claimed, unless it is a window command, and then gets error 1002.
  const bool others = (root && root->isObject() && !root->isMember("WebSocket")) ||
                      client::window_test::IsWindowCommand(text);
  FUZZ_CHECK(claimed == (text.find("WebSocket") != std::string::npos && !others),
             "claims exactly the WebSocket requests");
  const std::vector<RecordingCallback::Answer> answers = callback->Answers();
  if (!claimed) {
    FUZZ_CHECK(answers.empty() && factory.calls.empty(), "a request left alone does nothing");
    return;
  }
  FUZZ_CHECK(answers.size() == 1, "a claimed request is answered once");
  const RecordingCallback::Answer& answer = answers.front();
  // The pointer leads into root, so it is good only as long as root lives.
  const Json::Value* member = root ? Find(*root, "WebSocket") : nullptr;
  if (!root) {
    FUZZ_CHECK(!answer.success && answer.error_code == 1002 && answer.text == "request json error", "not JSON: 1002");
  } else if (!member) {
    FUZZ_CHECK(!answer.success && answer.error_code == 1001 && answer.text == "request json is null error",
               "no WebSocket member: 1001");
  } else {
    FUZZ_CHECK(answer.success && answer.text == "null", "a WebSocket request is answered null");
  }
  // A request answered with an error has no member, so the expected list is empty and the client
  // must not have been touched.
  FUZZ_CHECK(factory.calls == (member ? ExpectedCalls(*member) : std::vector<std::string>()),
             "the client is asked for what the request says, in order");
}

// The 1 passed in must come back as the last argument, after an empty text and the server's text.
// Quotes or line breaks in the bytes must not end the literal or add a second call.
void CheckDelivery(const std::string& bytes) {
  const std::string statement = WebSocketFactory::WebMessageStatement(bytes, 1);
  FUZZ_CHECK(IsOneCall(CefString(statement).ToString16(), "web_message",
                       {Text(u""), Text(CefString(bytes).ToString16()), Number(u"1")}),
             "the statement is one web_message call with the server's text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_support::InlineMainLoop main_loop;
  // The recording client is installed as the shared instance on the first input and stays for the
  // life of the process.
  static RecordingFactory* factory = [] {
    auto* made = new RecordingFactory();
    WebSocketFactory::m_pInstance = made;
    return made;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The factory outlives the input, so without this the calls of the previous one would be counted
  // again.
  factory->calls.clear();
  CheckRequest(*factory, bytes);
  CheckDelivery(bytes);
  return 0;
}
