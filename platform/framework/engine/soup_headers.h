// The framework's header map of a request's headers as libsoup holds them.
#pragma once

#include "include/cef_request.h"

typedef struct _SoupMessageHeaders SoupMessageHeaders;

namespace cef_engine {

// Empty for no headers (null).
CefRequest::HeaderMap HeaderMapOf(SoupMessageHeaders* headers);

}  // namespace cef_engine
