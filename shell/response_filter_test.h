// The response filters of the test tooling: a find-and-replace filter for
// the test pages under "http://tests/response_filter", and a filter that
// passes bodies through unchanged for the URLs the "filter-url" switch names.
#pragma once

#include "include/cef_browser.h"
#include "include/cef_response_filter.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

namespace client {
namespace response_filter_test {

// IO thread. A new filter for the response, or null for none.
CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                       CefRefPtr<CefRequest> request,
                                                       CefRefPtr<CefResponse> response);

}  // namespace response_filter_test
}  // namespace client
