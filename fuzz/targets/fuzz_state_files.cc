// The state files as a previous run, a crash or another program left them:
// window.ini and restart.ini read to a placement and a clean request of the
// promised shape, and Print.ini reads back to the page whole, its echo one
// console.log call.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/data_folder.h"
#include "fuzz/support/page_statement.h"
#include "services/print/print_handler.h"
#include "services/usb/print_manger.h"
#include "shell/json_util.h"
#include "shell/window_helper.h"
#include "tests/support/recording_browser.h"
#include "tests/support/temp_dir.h"

namespace {

using fuzz_support::IsOneCall;
using fuzz_support::Text;
using test_support::RecordingBrowser;
using test_support::RecordingCallback;

// Parsing must succeed and the root must be an object or JSON null. An array, a number or a string
// parses too but gives false, so both callers treat such a file like broken JSON.
bool IsObjectOrNull(const std::string& content) {
  const std::optional<Json::Value> root = client::json_util::Parse(content);
  return root && (root->isObject() || root->isNull());
}

// The default placement is a correct result for whatever the file holds, since an object may lack
// usable members. Only a placement that differs from it in at least one of the five fields demands
// an object or null in the file.
void CheckWindowIni(WindowHelper& helper, const std::string& content) {
  const WindowCollection placement = helper.GetWindowsCollection();
  const WindowCollection defaults;
  const bool is_default = placement.x == defaults.x && placement.y == defaults.y &&
                          placement.width == defaults.width && placement.height == defaults.height &&
                          placement.state == defaults.state;
  FUZZ_CHECK(is_default || IsObjectOrNull(content), "only a JSON object moves the window from its default place");
  const std::optional<Json::Value> state = client::json_util::Parse(helper.GetWindowsStateJson());
  // The object check comes before the members are looked up by name below, because JsonCpp allows
  // a lookup by name only on an object or null.
  FUZZ_CHECK(state && state->isObject() && state->size() == 5, "the window state is an object of five members");
  FUZZ_CHECK((*state)["x"] == placement.x && (*state)["y"] == placement.y && (*state)["width"] == placement.width &&
                 (*state)["height"] == placement.height && (*state)["state"] == placement.state,
             "the window state is the placement read");
}

// Print.ini is read by way of a page query, so the check covers the request, the answer and the
// script run in the page together.
void CheckPrintIni(const std::string& content) {
  // One manager serves every input of the process, while the handler on top of it is made anew
  // each time.
  static client::Print::PrintManger manager;
  client::Print::Handler handler(&manager, nullptr, nullptr);
  CefRefPtr<RecordingBrowser> querying = new RecordingBrowser(2);
  CefRefPtr<RecordingCallback> callback = new RecordingCallback();
  handler.OnQuery(querying, querying->GetMainFrame(), 1, R"({"Printer":{"readprintlist":1}})", false, callback);
  const std::vector<RecordingCallback::Answer> answers = callback->Answers();
  FUZZ_CHECK(answers.size() == 1 && answers.front().success, "a Print.ini that is there is read");
  const std::optional<Json::Value> reply = client::json_util::Parse(answers.front().text);
  FUZZ_CHECK(reply && reply->isArray() && reply->size() == 1 && (*reply)[0]["readprintlist"].isString(),
             "the answer holds the list as a text");
  // The page gets text: what is no UTF-8 in the file reaches it replaced.
  FUZZ_CHECK((*reply)[0]["readprintlist"].asString() == CefString(content).ToString(),
             "the page gets the whole of Print.ini");
  // The frame belongs to a browser made for this call, so its scripts can come only from this one
  // query.
  const std::vector<std::string> echoes = querying->frame()->Scripts();
  FUZZ_CHECK(echoes.size() == 1 && IsOneCall(CefString(echoes.front()).ToString16(), "console.log",
                                             {Text(CefString(answers.front().text).ToString16())}),
             "the echo is one console.log call with the answer as its text");
}

}  // namespace

// The same bytes go into all three files, so one input tests each reader against content meant for
// another.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz_support::DataFolder();
  const std::string content(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"/window.ini", "/restart.ini", "/Print.ini"})
    test_support::WriteFile(folder + name, content);
  // The helper is made after the files are written, so it meets this input's content whether it
  // reads in its constructor or on a later call.
  WindowHelper helper;
  CheckWindowIni(helper, content);
  // This holds in one direction only: an object that does not ask for a clean is fine, but a clean
  // asked for by anything else than an object or null fails.
  if (helper.GetWillClean())
    FUZZ_CHECK(IsObjectOrNull(content), "only a JSON object asks for a clean");
  CheckPrintIni(content);
  return 0;
}
