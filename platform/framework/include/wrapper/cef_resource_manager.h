// Routes the resource requests of a client to an ordered list of providers
// on the framework's IO thread. The client's request handler hands every
// request to OnBeforeResourceLoad and then to GetResourceHandler; a request
// that no provider answers goes on as if there were no manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "include/cef_request_handler.h"

class CefResourceManager : public virtual CefBaseRefCounted {
 public:
  // Rewrites a request's URL for the providers; the request itself keeps its
  // URL.
  using UrlFilter = std::function<std::string(const std::string& url)>;

  class Provider;

  // One request on its way through the providers.
  class Request : public virtual CefBaseRefCounted {
   public:
    // The URL the providers match: filtered, without query and fragment.
    const std::string& url() const { return url_; }
    CefRefPtr<CefRequest> request() const { return request_; }
    // Any thread; once per provider that took the request. Answers the
    // request with `handler`; null hands it on to the next provider.
    void Continue(CefRefPtr<CefResourceHandler> handler);

   private:
    friend class CefResourceManager;
    Request(CefRefPtr<CefResourceManager> manager, std::string url, CefRefPtr<CefRequest> request,
            CefRefPtr<CefRequestCallback> callback);

    const CefRefPtr<CefResourceManager> manager_;
    const std::string url_;
    const CefRefPtr<CefRequest> request_;
    // IO thread.
    CefRefPtr<CefRequestCallback> callback_;
    std::list<std::pair<int, std::shared_ptr<Provider>>>::iterator next_provider_;
    std::atomic<bool> answered_{false};

    IMPLEMENT_REFCOUNTING(Request);
  };

  class Provider {
   public:
    virtual ~Provider() = default;
    // IO thread. True: this provider answers, now or later, through
    // request->Continue(); false: the next provider is asked.
    virtual bool OnRequest(scoped_refptr<Request> request) = 0;
  };

  CefResourceManager() = default;

  // Any thread; takes effect on the IO thread. Providers are asked in
  // ascending `order`, those of one order in the order they were added. The
  // manager owns `provider`. `identifier` names the provider's group; this
  // manager never removes providers, so it is not kept.
  void AddProvider(Provider* provider, int order, const std::string& identifier);
  // Serves the files below `directory_path` for the URLs that begin with
  // `url_path` (a "/" is added to it when missing). Paths with a ".."
  // component are not served.
  void AddDirectoryProvider(const std::string& url_path, const std::string& directory_path, int order,
                            const std::string& identifier);
  void SetUrlFilter(const UrlFilter& filter);

  // IO thread, from the client's request handler.
  cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request, CefRefPtr<CefRequestCallback> callback);
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request);

 private:
  using ProviderList = std::list<std::pair<int, std::shared_ptr<Provider>>>;

  void AddProviderOnIoThread(std::shared_ptr<Provider> provider, int order);
  void SetUrlFilterOnIoThread(const UrlFilter& filter);
  // Offers the request to the providers from its next one on.
  void Advance(CefRefPtr<Request> request);
  void OnContinue(CefRefPtr<Request> request, CefRefPtr<CefResourceHandler> handler);

  // IO thread.
  ProviderList providers_;
  UrlFilter url_filter_;
  // Answers waiting for GetResourceHandler, by request identifier.
  std::map<uint64_t, CefRefPtr<CefResourceHandler>> pending_handlers_;

  IMPLEMENT_REFCOUNTING(CefResourceManager);
};
