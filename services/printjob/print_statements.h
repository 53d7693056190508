// The page calls that report print outcomes, run in the main frame of the
// browser concerned, straight from the calling (worker) thread.
#pragma once

#include <string>

#include "include/cef_browser.h"

namespace client {
namespace print_js {

// print_message("<tokenid>","<result>","<messageScope>",<ok>);
bool SendPrintToJS(CefRefPtr<CefBrowser> browser,
                   const std::string& tokenid,
                   const std::string& result,
                   const std::string& messageScope,
                   int ok);

// check_netprint(<code>,"<text>"); nothing for code 0.
bool SendErrorToJS(CefRefPtr<CefBrowser> browser, unsigned int code, const std::string& text);

// NetReceiveDate(<messageid>,"<reply>"); the reply ends at its first zero
// byte.
bool SendRevToJS(CefRefPtr<CefBrowser> browser, int messageid, const std::string& reply);

}  // namespace print_js
}  // namespace client
