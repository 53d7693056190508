/*
 * Carries a prompt's answer from the page to the browser. Prompt runs a script that opens the
 * dialog and sends the answer as a router query; OnQuery splits that text and applies it. A frame
 * rate is set on the browser host at once, while a scale factor is posted to the main thread,
 * where SetDSFOnMainThread looks up the root window.
 */
#include "shell/prompt_handler.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "shell/main_context.h"
#include "shell/main_message_loop.h"
#include "shell/root_window.h"

namespace client {
namespace test_runner {
namespace {

const char kPrefix[] = "Prompt.";
const char kTypeFps[] = "FPS";
const char kTypeDsf[] = "DSF";
// JavaScript's prompt() returns null when dismissed, and joining that to a string gives this word.
// Typing "null" therefore counts as cancelling too.
const char kCancelled[] = "null";

// The leading decimal integer, read as C's atoi does but without overflow:
// a number outside the int range counts as none.
int LeadingInt(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // "30 fps" gives 30 and "abc" gives 0. The int limits are tested as well because long may be
  // wider, so 99999999999 can pass strtol without ERANGE.
  if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    return 0;
  return static_cast<int>(value);
}

void ApplyFrameRate(CefRefPtr<CefBrowser> browser, const std::string& value) {
  int rate = LeadingInt(value);
  // Zero, negative and unreadable answers fall back to the rate in the context's browser settings.
  if (rate < 1) {
    CefBrowserSettings settings;
    MainContext::Get()->PopulateBrowserSettings(&settings);
    rate = settings.windowless_frame_rate;
  }
  browser->GetHost()->SetWindowlessFrameRate(rate);
}

void ApplyScaleFactor(CefRefPtr<CefBrowser> browser, const std::string& value) {
  const float dsf = static_cast<float>(std::atof(value.c_str()));
  // A scale factor of zero, below zero or beyond float's range has no meaning.
  if (!std::isfinite(dsf) || dsf <= 0)
    return;
  // The closure holds a reference to the browser, which keeps the object alive until the task has
  // run or is dropped.
  MainMessageLoop::Get()->PostClosure([browser, dsf] { PromptHandler::SetDSFOnMainThread(browser, dsf); });
}

}  // namespace

bool PromptHandler::OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, int64_t, const CefString& request,
                            bool, CefRefPtr<Callback> callback) {
  const std::string text = request.ToString();
  // sizeof counts the closing zero, hence the - 1. Returning false leaves the query to the other
  // handlers.
  if (text.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
    return false;
  const std::string rest = text.substr(sizeof(kPrefix) - 1);
  // Splits at the first colon: "Prompt.DSF:1.5" gives type "DSF" and value "1.5", and later colons
  // stay in the value.
  const size_t colon = rest.find(':');
  if (colon == std::string::npos)
    return false;
  const std::string type = rest.substr(0, colon);
  const std::string value = rest.substr(colon + 1);
  if (value != kCancelled) {
    if (type == kTypeFps)
      ApplyFrameRate(browser, value);
    else if (type == kTypeDsf)
      ApplyScaleFactor(browser, value);
  }
  // Cancelled, unknown and rejected answers succeed as well, so the page's query is always
  // completed once the text has been split.
  callback->Success(CefString());
  return true;
}

void PromptHandler::SetDSFOnMainThread(CefRefPtr<CefBrowser> browser, float dsf) {
  // The lookup happens when the task runs; if no root window is found for the browser by then,
  // nothing is changed.
  if (scoped_refptr<RootWindow> root_window = RootWindow::GetForBrowser(browser->GetIdentifier()))
    root_window->SetDeviceScaleFactor(dsf);
}

// For type "FPS" the request becomes 'Prompt.FPS:' + prompt(...), evaluated in the page. The texts
// go into quoted script strings unescaped, so they must hold no quote, backslash or line break.
void Prompt(CefRefPtr<CefBrowser> browser, const std::string& type, const std::string& label,
            const std::string& default_value) {
  // The labels and values are the commands' own fixed texts and numbers.
  const std::string script = "window." + CefMessageRouterConfig().js_query_function.ToString() + "({'request': '" + kPrefix + type +
                             ":' + prompt('" + label + "', '" + default_value + "')});";
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  if (frame)
    frame->ExecuteJavaScript(script, frame->GetURL(), 0);
}

}  // namespace test_runner
}  // namespace client
