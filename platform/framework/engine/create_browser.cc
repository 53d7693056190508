/*
 * Leads both ways of creating a browser to BrowserImpl::Create on the UI thread. CreateBrowser
 * posts a task there, so its result tells whether the task was accepted, not whether a browser
 * came of it. CreateBrowserSync calls directly and returns null on any other thread instead of
 * waiting.
 */
#include "include/cef_client.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/browser_impl.h"

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefRequestContext> request_context) {
  const std::string address = url.ToString();
  return CefPostTask(TID_UI, base::Closure([windowInfo, client, address, settings, request_context] {
    cef_engine::BrowserImpl::Create(windowInfo, client, address, settings, request_context);
  }));
}

CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                                        const CefString& url, const CefBrowserSettings& settings,
                                                        CefRefPtr<CefRequestContext> request_context) {
  if (!CefCurrentlyOn(TID_UI))
    return nullptr;
  return cef_engine::BrowserImpl::Create(windowInfo, client, url, settings, request_context);
}
