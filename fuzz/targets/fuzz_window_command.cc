// A window command text as the router hands it to the window handler, with
// a runner that records the window operations (the state files, the system
// facts and the JSON arguments are the real ones): each text reaches the
// operation of its command and gets the answers the command promises.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/support/check.h"
#include "fuzz/support/data_folder.h"
#include "services/window/window_test_handler.h"
#include "shell/json_util.h"
#include "tests/support/recording_browser.h"
#include "tests/support/recording_window_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using client::window_test::Handler;
using test_support::RecordingBrowser;
using test_support::RecordingCallback;

// Opens nothing: the address a command names is recorded.
class RecordingRunner : public test_support::RecordingWindowRunner {
 public:
  using RecordingWindowRunner::RecordingWindowRunner;
  void OpenUrl(CefRefPtr<CefBrowser>, CefRefPtr<Callback>, std::string argument) override {
    Record("OpenURL " + argument);
  }
};

// The same shape holds what was seen and what was expected, so the two can be compared field by
// field.
struct Outcome {
  std::vector<std::string> calls;
  std::vector<std::string> answers;  // "ok:" + text, or "fail N:" + text.
};

// A success reads "ok:yes", a failure "fail 3001:not avaliable json"; the code takes part in the
// comparison.
std::string Describe(const RecordingCallback::Answer& a) {
  return (a.success ? "ok:" : "fail " + std::to_string(a.error_code) + ":") + a.text;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool BeginsWith(const std::string& text, const std::string& name) { return text.rfind(name, 0) == 0; }

// One character after the name is skipped whatever it is: "WindowTest.Store:{}" gives "{}". A text
// with nothing behind that character gives an empty argument.
std::string ArgumentAfter(const std::string& text, const std::string& name) {
  return text.size() > name.size() + 1 ? text.substr(name.size() + 1) : std::string();
}

// The integers a formatted input stream reads, a comma after each passed over.
std::vector<int> StreamIntegers(const std::string& argument) {
  std::istringstream in(argument);
  std::vector<int> numbers;
  int value;
  // Reading stops at the first thing that is no int, a number too large for one included.
  // "1,2,3,4" gives four numbers; "1,,2" gives only 1, because a single comma is passed over after
  // each number.
  while (in >> value) {
    numbers.push_back(value);
    if (in.peek() == ',')
      in.get();
  }
  return numbers;
}

bool IsJson(const std::string& text) { return client::json_util::Parse(text).has_value(); }

// What the command table promises for `text`; the styled and state JSON
// answers are checked apart and stand here as "ok:*".
Outcome Expected(const std::string& text) {
  const std::string yes = "ok:yes";
  if (BeginsWith(text, "WindowTest.Position")) {
    const std::vector<int> n = StreamIntegers(ArgumentAfter(text, "WindowTest.Position"));
    // Any other count of numbers expects neither a call nor an answer, although the handler claims
    // the text.
    if (n.size() != 4)
      return {};
    return {{"SetPos " + std::to_string(n[0]) + "," + std::to_string(n[1]) + "," + std::to_string(n[2]) + "," +
             std::to_string(n[3])},
            {yes}};
  }
  // Two answers are expected in this order: the ID that comes through the runner, then the closing
  // yes.
  if (text == "WindowTest.HardID")
    return {{"HardID"}, {"ok:ID", yes}};
  for (const char* exact : {"Minimize", "Maximize", "Restore", "TopMost", "CancelTopMost", "ALLScreen",
                            "CancelAllScreen", "Close"}) {
    // These commands must match to the last character, so "WindowTest.Close2" falls through to the
    // unknown route, while the prefix commands accept whatever follows their name.
    if (text == std::string("WindowTest.") + exact)
      return {{exact}, {yes}};
  }
  // Storing goes to the real file and not to the runner, so no call is expected. The yes follows
  // even when the JSON is refused.
  if (BeginsWith(text, "WindowTest.Store")) {
    const std::string argument = ArgumentAfter(text, "WindowTest.Store");
    return {{}, {IsJson(argument) ? "ok:save window.ini success" : "fail 3001:not avaliable json", yes}};
  }
  if (text == "WindowTest.Status")
    return {{}, {"ok:*", yes}};
  if (BeginsWith(text, "WindowTest.OpenURL"))
    return {{"OpenURL " + ArgumentAfter(text, "WindowTest.OpenURL")}, {yes}};
  if (BeginsWith(text, "WindowTest.CacheClean"))
    return {{"CacheClean"}, {yes}};
  if (BeginsWith(text, "WindowTest.SystemInfo"))
    return {{}, {"ok:*", yes}};
  // Reached by text that holds "WindowTest" but starts with no known command, such as
  // "WindowTest.minimize" or a command with a space before it.
  return {{}, {"fail 9001:message route not found"}};
}

// The size check and the key loop together pin the shape: five members, and these five, since an
// absent key reads as null and fails isInt.
void CheckStateJson(const std::string& answer) {
  const std::optional<Json::Value> state = client::json_util::Parse(answer);
  FUZZ_CHECK(state && state->isObject() && state->size() == 5, "the window state is an object of five members");
  for (const char* key : {"x", "y", "width", "height", "state"})
    FUZZ_CHECK((*state)[key].isInt(), "every member of the window state is an integer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string window_ini = fuzz_support::DataFolder() + "/window.ini";
  const CefString request(std::string(reinterpret_cast<const char*>(data), size));
  // The runner writes through a pointer to this list, so the list is declared before the handler
  // and is destroyed after it.
  std::vector<std::string> calls;
  Handler handler(std::make_unique<RecordingRunner>(&calls));
  CefRefPtr<RecordingBrowser> browser = new RecordingBrowser();
  CefRefPtr<RecordingCallback> callback = new RecordingCallback();
  const bool claimed = handler.OnQuery(browser, browser->GetMainFrame(), 1, request, false, callback);

  // The expectation is built from the converted text, because bytes that are no UTF-8 reach the
  // handler already replaced.
  const std::string text = request.ToString();
  FUZZ_CHECK(claimed == (text.find("WindowTest") != std::string::npos), "claims exactly the window commands");
  Outcome seen{calls, {}};
  for (const RecordingCallback::Answer& answer : callback->Answers())
    seen.answers.push_back(Describe(answer));
  if (!claimed) {
    FUZZ_CHECK(seen.calls.empty() && seen.answers.empty(), "a text left alone does nothing");
    return 0;
  }
  const Outcome expected = Expected(text);
  FUZZ_CHECK(seen.calls == expected.calls, "the command reaches its operation, and only it");
  // Equal counts must be settled first, as the loop indexes the seen answers by the expected ones.
  FUZZ_CHECK(seen.answers.size() == expected.answers.size(), "the command gives the answers it promises");
  for (size_t i = 0; i < expected.answers.size(); ++i) {
    if (expected.answers[i] != "ok:*") {
      FUZZ_CHECK(seen.answers[i] == expected.answers[i], "the command gives the answers it promises");
      continue;
    }
    FUZZ_CHECK(BeginsWith(seen.answers[i], "ok:"), "a fact is answered as a success");
    // Only the state answer has a known shape to check, after the three characters of "ok:" are
    // cut off; system facts need only be a success.
    if (text == "WindowTest.Status")
      CheckStateJson(seen.answers[i].substr(3));
  }
  // The file is compared only when the handler says it has saved, since a refused text is not
  // expected in it.
  if (!seen.answers.empty() && seen.answers.front() == "ok:save window.ini success")
    FUZZ_CHECK(test_support::ReadFile(window_ini) == ArgumentAfter(text, "WindowTest.Store"),
               "window.ini holds the stored text byte for byte");
  return 0;
}
