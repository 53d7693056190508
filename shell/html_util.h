#pragma once

#include <string>

namespace client {

// `text` with &, <, >, " and ' written as character references, so that text
// from outside (a request's URL, headers, post data) shows as text in a page
// and never as markup or script.
std::string EscapeHtml(const std::string& text);

}  // namespace client
