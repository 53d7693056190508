/*
 * Builds one JavaScript call per outcome, numbers bare and texts as escaped literals, and runs it
 * in the browser's main frame. The senders return true even when nothing ran, so their result does
 * not prove delivery.
 */
#include "services/printjob/print_statements.h"

#include "include/cef_frame.h"
#include "services/js/js_string.h"

namespace client {
namespace print_js {

namespace {

// Page texts and printer replies go in as string literals, so none of them
// can become script.
std::string Literal(const std::string& text) { return "\"" + EscapeJsString(text, '"') + "\""; }

void RunInMainFrame(CefRefPtr<CefBrowser> browser, const std::string& statement) {
  // Without a browser or a main frame the statement is dropped silently.
  if (!browser)
    return;
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  if (frame)
    frame->ExecuteJavaScript(statement, frame->GetURL(), 0);
}

}  // namespace

bool SendPrintToJS(CefRefPtr<CefBrowser> browser,
                   const std::string& tokenid,
                   const std::string& result,
                   const std::string& messageScope,
                   int ok) {
  RunInMainFrame(browser, "print_message(" + Literal(tokenid) + "," + Literal(result) + "," + Literal(messageScope) +
                              "," + std::to_string(ok) + ");");
  return true;
}

bool SendErrorToJS(CefRefPtr<CefBrowser> browser, unsigned int code, const std::string& text) {
  if (code != 0)
    RunInMainFrame(browser, "check_netprint(" + std::to_string(code) + "," + Literal(text) + ");");
  return true;
}

bool SendRevToJS(CefRefPtr<CefBrowser> browser, int messageid, const std::string& reply) {
  // With no zero byte, find gives npos and substr keeps the whole reply; "OK" followed by two zero
  // bytes becomes "OK", and a leading zero byte gives an empty text.
  const std::string text = reply.substr(0, reply.find('\0'));
  RunInMainFrame(browser, "NetReceiveDate(" + std::to_string(messageid) + "," + Literal(text) + ");");
  return true;
}

}  // namespace print_js
}  // namespace client
