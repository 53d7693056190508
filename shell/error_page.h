#pragma once

#include <string>

#include "include/cef_frame.h"

namespace client {

// Loads error/error.html from the resource folder into `frame`.
void LoadErrorPage(CefRefPtr<CefFrame> frame);
// The file URL of the error page; empty without a resource folder.
std::string ErrorPageUrl();
bool IsErrorPageUrl(const std::string& url);

}  // namespace client
