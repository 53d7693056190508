/*
 * Matches the text of a query against the known window commands and lets the runner do the work.
 * OnQuery tries the position command first, since it alone needs parsed numbers, then the commands
 * compared as a whole, then those matched by their beginning. The runner is the only state, and
 * the handler owns it.
 */
#include "services/window/window_test_handler.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace client {
namespace window_test {
namespace {

const char kClaim[] = "WindowTest";
const char kPosition[] = "WindowTest.Position";
const char kStore[] = "WindowTest.Store";
const char kStatus[] = "WindowTest.Status";
const char kOpenUrl[] = "WindowTest.OpenURL";
const char kCacheClean[] = "WindowTest.CacheClean";
const char kSystemInfo[] = "WindowTest.SystemInfo";
const char kAnswer[] = "yes";
constexpr int kRouteNotFound = 9001;
const char kRouteNotFoundText[] = "message route not found";

// The first occurrence of `name` stands at the start of `text`.
bool BeginsWith(const std::string& text, const char* name) { return text.find(name) == 0; }

// What follows the command name and one separator of any kind.
std::string ArgumentAfter(const std::string& text, const char* name) {
  // One character after the name is dropped unseen: "WindowTest.Position:10,20,300,200" gives
  // "10,20,300,200". The size test keeps substr from throwing when the text ends right at the
  // name.
  const size_t start = std::char_traits<char>::length(name) + 1;
  return text.size() > start ? text.substr(start) : std::string();
}

// Integers read the way a formatted input stream reads them: blanks
// skipped, an optional sign, decimal digits in the int range; one comma
// right after a number is passed over; the first thing that is not a number
// (or one out of range) ends the reading.
std::vector<int> ReadIntegers(const std::string& text) {
  std::vector<int> numbers;
  const char* cursor = text.c_str();
  for (;;) {
    // strtol reports overflow through errno but does not reset it, so an old ERANGE would end the
    // reading too early.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(cursor, &end, 10);
    // An unmoved end pointer means no digits were found, which is also how the end of the text
    // stops the loop. The int limits matter where long is wider than int.
    if (end == cursor || errno == ERANGE || value < INT_MIN || value > INT_MAX)
      break;
    numbers.push_back(static_cast<int>(value));
    // "10, 20,,30" gives 10 and 20: the blank is skipped by strtol, but the second comma is not a
    // number and stops the reading.
    cursor = *end == ',' ? end + 1 : end;
  }
  return numbers;
}

}  // namespace

Handler::Handler() : Handler(std::make_unique<WindowTestRunnerMac>()) {}

// Takes ownership of the runner, which must not be null because the commands dereference it
// unchecked.
Handler::Handler(std::unique_ptr<WindowTestRunnerMac> runner) : runner_(std::move(runner)) {}

Handler::~Handler() = default;

bool Handler::OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, int64_t, const CefString& request, bool,
                      CefRefPtr<Callback> callback) {
  const std::string text = request.ToString();
  // The word may stand anywhere in the text. A query that contains it but matches no command is
  // still claimed and fails with 9001.
  if (text.find(kClaim) == std::string::npos)
    return false;
  if (BeginsWith(text, kPosition)) {
    const std::vector<int> numbers = ReadIntegers(ArgumentAfter(text, kPosition));
    if (numbers.size() == 4) {
      runner_->SetPos(browser, numbers[0], numbers[1], numbers[2], numbers[3]);
      callback->Success(kAnswer);
    }
    return true;
  }
  // For a query that is not persistent the router delivers only the first answer. A runner method
  // that has already replied with data or a failure keeps its reply, and "yes" reaches the page
  // for those that stayed silent.
  if (RunExactCommand(text, browser, callback) || RunPrefixCommand(text, browser, callback)) {
    callback->Success(kAnswer);
    return true;
  }
  callback->Failure(kRouteNotFound, kRouteNotFoundText);
  return true;
}

// The comparison covers the whole text, so "WindowTest.Close" with a trailing blank matches
// nothing.
bool Handler::RunExactCommand(const std::string& text, CefRefPtr<CefBrowser> browser,
                              CefRefPtr<Callback> callback) {
  WindowTestRunnerMac& r = *runner_;
  if (text == "WindowTest.Minimize")
    r.Minimize(browser);
  else if (text == "WindowTest.Maximize")
    r.Maximize(browser);
  else if (text == "WindowTest.Restore")
    r.Restore(browser);
  else if (text == "WindowTest.TopMost")
    r.SetWindowTopMost(browser);
  else if (text == "WindowTest.CancelTopMost")
    r.CancelWindowTopMost(browser);
  else if (text == "WindowTest.HardID")
    r.GetHardId(browser, callback);
  else if (text == "WindowTest.ALLScreen")
    r.SetWindowAllScreen(browser);
  else if (text == "WindowTest.CancelAllScreen")
    r.CancelWindowAllScreen(browser);
  else if (text == "WindowTest.Close")
    r.CloseWindow(browser);
  else
    return false;
  return true;
}

// No name here is the beginning of another, so the order of the tests is free. Text after
// CacheClean or SystemInfo is accepted and ignored, while Status must match exactly.
bool Handler::RunPrefixCommand(const std::string& text, CefRefPtr<CefBrowser> browser,
                               CefRefPtr<Callback> callback) {
  WindowTestRunnerMac& r = *runner_;
  if (BeginsWith(text, kStore))
    r.StroeWindow(browser, callback, ArgumentAfter(text, kStore));
  else if (text == kStatus)
    r.StatusWindow(browser, callback);
  else if (BeginsWith(text, kOpenUrl))
    r.OpenUrl(browser, callback, ArgumentAfter(text, kOpenUrl));
  else if (BeginsWith(text, kCacheClean))
    r.CacheClean(browser, callback);
  else if (BeginsWith(text, kSystemInfo))
    r.SystemInfo(browser, callback);
  else
    return false;
  return true;
}

void CreateMessageHandlers(std::set<CefMessageRouterBrowserSide::Handler*>& handlers) {
  // The set holds plain pointers and the router does not own its handlers, so whoever keeps the
  // set must delete this one.
  handlers.insert(new Handler());
}

}  // namespace window_test
}  // namespace client
