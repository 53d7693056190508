/*
 * Defines the network error codes and the interface through which a client follows loading. One
 * method reports the state of the browser as a whole, while the other three report the start, end
 * or failure of a single frame's load. All have empty defaults, so a client overrides only what it
 * needs.
 */
#pragma once

#include "include/cef_browser.h"
#include "include/cef_request.h"

// Framework network error codes, as reported by OnLoadError.
enum cef_errorcode_t {
  // Success is zero and failures are negative, so a test for an error is `code < 0`, not `code >
  // 0`.
  ERR_NONE = 0,
  ERR_FAILED = -2,
  // Also the result of a load that was cancelled or replaced by another navigation, so it need not
  // mean that something broke.
  ERR_ABORTED = -3,
  ERR_INVALID_ARGUMENT = -4,
  ERR_INVALID_HANDLE = -5,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_FILE_TOO_BIG = -8,
  ERR_UNEXPECTED = -9,
  ERR_ACCESS_DENIED = -10,
  ERR_NOT_IMPLEMENTED = -11,
  ERR_CONNECTION_CLOSED = -100,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_CONNECTION_ABORTED = -103,
  ERR_CONNECTION_FAILED = -104,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  ERR_ADDRESS_INVALID = -108,
  ERR_ADDRESS_UNREACHABLE = -109,
  ERR_SSL_CLIENT_AUTH_CERT_NEEDED = -110,
  ERR_TUNNEL_CONNECTION_FAILED = -111,
  ERR_NO_SSL_VERSIONS_ENABLED = -112,
  ERR_SSL_VERSION_OR_CIPHER_MISMATCH = -113,
  ERR_SSL_RENEGOTIATION_REQUESTED = -114,
  ERR_CERT_COMMON_NAME_INVALID = -200,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_CERT_CONTAINS_ERRORS = -203,
  ERR_CERT_NO_REVOCATION_MECHANISM = -204,
  ERR_CERT_UNABLE_TO_CHECK_REVOCATION = -205,
  ERR_CERT_REVOKED = -206,
  ERR_CERT_INVALID = -207,
  // Not an error itself but the bound just past the certificate errors, which run from -200 down
  // to -207. Since the codes descend, the range test is `code <= -200 && code > ERR_CERT_END`:
  // -202 passes, -208 does not.
  ERR_CERT_END = -208,
  ERR_INVALID_URL = -300,
  ERR_DISALLOWED_URL_SCHEME = -301,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_REDIRECT = -311,
  ERR_UNSAFE_PORT = -312,
  ERR_INVALID_RESPONSE = -320,
  ERR_INVALID_CHUNKED_ENCODING = -321,
  ERR_METHOD_NOT_SUPPORTED = -322,
  ERR_UNEXPECTED_PROXY_AUTH = -323,
  ERR_EMPTY_RESPONSE = -324,
  ERR_RESPONSE_HEADERS_TOO_BIG = -325,
  ERR_CACHE_MISS = -400,
  ERR_INSECURE_RESPONSE = -501,
};
using ErrorCode = cef_errorcode_t;

// Loading events of a browser and its frames, on the UI thread (in a
// renderer, on its main thread).
class CefLoadHandler : public virtual CefBaseRefCounted {
 public:
  // Takes no frame because it describes the whole browser; the two history flags can drive back
  // and forward buttons.
  virtual void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool is_loading, bool can_go_back,
                                    bool can_go_forward) {
    (void)browser, (void)is_loading, (void)can_go_back, (void)can_go_forward;
  }
  virtual void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           cef_transition_type_t transition_type) {
    (void)browser, (void)frame, (void)transition_type;
  }
  virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int http_status_code) {
    (void)browser, (void)frame, (void)http_status_code;
  }
  // `failed_url` is passed separately because the frame's own URL need not be the one that failed.
  virtual void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode error_code,
                           const CefString& error_text, const CefString& failed_url) {
    (void)browser, (void)frame, (void)error_code, (void)error_text, (void)failed_url;
  }
};
