/*
 * Lets an embedder decide or observe what a browser does with navigations, resource loads, logins,
 * storage quota, certificates and crashed processes. CefRequestHandler gives each hook a default
 * body, so a subclass overrides just those it needs. Some hooks also receive a callback object,
 * through which a decision can be given after the hook has returned. For a single load the hooks
 * form a chain: the request can be changed or held first, then served by a custom handler, then
 * its response inspected and filtered.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"
#include "include/cef_response_filter.h"
#include "include/cef_ssl_info.h"
#include "include/internal/cef_window_info.h"

// Continues an asynchronous request decision.
class CefRequestCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(bool allow) = 0;
  virtual void Cancel() = 0;
};

class CefSelectClientCertificateCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Select(CefRefPtr<CefX509Certificate> cert) = 0;
};

class CefAuthCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(const CefString& username, const CefString& password) = 0;
  virtual void Cancel() = 0;
};

// Navigation and resource decisions. OnBeforeResourceLoad, GetResourceHandler,
// GetResourceResponseFilter and OnQuotaRequest run on the IO thread, the
// others on the UI thread.
class CefRequestHandler : public virtual CefBaseRefCounted {
 public:
  using X509CertificateList = std::vector<CefRefPtr<CefX509Certificate>>;

  // True cancels the navigation.
  virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefRequest> request, bool is_redirect) {
    (void)browser, (void)frame, (void)request, (void)is_redirect;
    return false;
  }
  virtual bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                const CefString& target_url, cef_window_open_disposition_t target_disposition,
                                bool user_gesture) {
    (void)browser, (void)frame, (void)target_url, (void)target_disposition, (void)user_gesture;
    return false;
  }
  virtual cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                  CefRefPtr<CefRequest> request,
                                                  CefRefPtr<CefRequestCallback> callback) {
    (void)browser, (void)frame, (void)request, (void)callback;
    // RV_CONTINUE lets the load go on at once, so `callback` stays unused. An override that
    // decides later has to keep a reference to `callback` and return the asynchronous value
    // instead.
    return RV_CONTINUE;
  }
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                           CefRefPtr<CefRequest> request) {
    (void)browser, (void)frame, (void)request;
    // Null means no custom handler, so the load takes its normal route. An override returns a
    // CefResourceHandler, which then supplies headers and body itself.
    return nullptr;
  }
  // `new_url` is a non-const reference, so an override can send the redirect elsewhere by
  // assigning to it; the default leaves the target alone.
  virtual void OnResourceRedirect(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                                  CefString& new_url) {
    (void)browser, (void)frame, (void)request, (void)response, (void)new_url;
  }
  // True asks for the load to be redirected or retried with the changes made to `request`; the
  // default false lets the response through as received.
  virtual bool OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response) {
    (void)browser, (void)frame, (void)request, (void)response;
    return false;
  }
  virtual CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> browser,
                                                                 CefRefPtr<CefFrame> frame,
                                                                 CefRefPtr<CefRequest> request,
                                                                 CefRefPtr<CefResponse> response) {
    (void)browser, (void)frame, (void)request, (void)response;
    // With null the body streams through unchanged; a returned filter sees it chunk by chunk.
    return nullptr;
  }
  virtual bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, bool isProxy,
                                  const CefString& host, int port, const CefString& realm, const CefString& scheme,
                                  CefRefPtr<CefAuthCallback> callback) {
    (void)browser, (void)frame, (void)isProxy, (void)host, (void)port, (void)realm, (void)scheme, (void)callback;
    // False supplies no credentials. To answer, return true and pass the user name and password to
    // `callback`, at once or after asking the user.
    return false;
  }
  virtual bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64_t new_size,
                              CefRefPtr<CefRequestCallback> callback) {
    (void)browser, (void)origin_url, (void)new_size, (void)callback;
    return false;
  }
  // The answer travels in `allow_os_execution`, not in a return value; the default leaves it as
  // the caller set it.
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> browser, const CefString& url, bool& allow_os_execution) {
    (void)browser, (void)url, (void)allow_os_execution;
  }
  // True continues with the certificate error (through the callback).
  virtual bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                                  const CefString& request_url, CefRefPtr<CefSSLInfo> ssl_info,
                                  CefRefPtr<CefRequestCallback> callback) {
    (void)browser, (void)cert_error, (void)request_url, (void)ssl_info, (void)callback;
    // The default declines, so waiving a certificate error takes a deliberate override.
    return false;
  }
  virtual bool OnSelectClientCertificate(CefRefPtr<CefBrowser> browser, bool isProxy, const CefString& host,
                                         int port, const X509CertificateList& certificates,
                                         CefRefPtr<CefSelectClientCertificateCallback> callback) {
    (void)browser, (void)isProxy, (void)host, (void)port, (void)certificates, (void)callback;
    // False leaves the choice of certificate to the framework; to choose, return true and hand one
    // of `certificates` to `callback->Select()`.
    return false;
  }
  virtual void OnPluginCrashed(CefRefPtr<CefBrowser> browser, const CefString& plugin_path) {
    (void)browser, (void)plugin_path;
  }
  virtual void OnRenderViewReady(CefRefPtr<CefBrowser> browser) { (void)browser; }
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) {
    (void)browser, (void)status;
  }
};
