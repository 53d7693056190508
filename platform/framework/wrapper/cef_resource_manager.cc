/*
 * Lets an ordered list of providers answer resource requests before they are loaded as usual.
 * OnBeforeResourceLoad wraps the request, and Advance offers it to one provider after another
 * until an OnRequest returns true. That provider answers through Continue, which posts OnContinue
 * to the IO thread: a handler is kept until GetResourceHandler collects it, while a null one sends
 * the request to the next provider. The providers and the filter have no lock; changes made from
 * other threads are posted to the IO thread.
 */
#include "include/wrapper/cef_resource_manager.h"

#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "platform/framework/engine/network_fetch.h"
#include "platform/text/url.h"

namespace {

// With neither character present the whole URL is kept; "page.html?v=1#top" becomes "page.html".
std::string WithoutQueryAndFragment(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

class DirectoryProvider : public CefResourceManager::Provider {
 public:
  DirectoryProvider(std::string url_path, std::string directory_path)
      : url_path_(std::move(url_path)), directory_path_(std::move(directory_path)) {
    // The closing slash makes the prefix end at a whole path segment, so "/app" does not match
    // "/application/x".
    if (url_path_.empty() || url_path_.back() != '/')
      url_path_ += '/';
    // OnRequest adds the separator itself. A lone "/" is kept, so the root directory stays the
    // root.
    while (directory_path_.size() > 1 && directory_path_.back() == '/')
      directory_path_.pop_back();
  }

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    const std::string& url = request->url();
    if (url.compare(0, url_path_.size(), url_path_) != 0)
      return false;
    // Decoded before the checks, so that "%2e%2e" is judged in the form the file path will have.
    const std::string relative = platform::url::PercentDecode(url.substr(url_path_.size()));
    if (relative.empty() || relative.find('\0') != std::string::npos || platform::url::HasParentComponent(relative))
      return false;
    const std::string path = directory_path_ + "/" + relative;
    CefRefPtr<CefStreamReader> stream = CefStreamReader::CreateForFile(path);
    // A file that cannot be opened is left to the next provider.
    if (!stream)
      return false;
    request->Continue(new CefStreamResourceHandler(cef_engine::MimeTypeFromPath(path), stream));
    return true;
  }

 private:
  std::string url_path_;
  std::string directory_path_;
};

}  // namespace

CefResourceManager::Request::Request(CefRefPtr<CefResourceManager> manager, std::string url,
                                     CefRefPtr<CefRequest> request, CefRefPtr<CefRequestCallback> callback)
    : manager_(manager), url_(std::move(url)), request_(request), callback_(callback) {}

void CefResourceManager::Request::Continue(CefRefPtr<CefResourceHandler> handler) {
  // Only the first answer counts; Advance clears the flag before it asks each provider.
  if (answered_.exchange(true))
    return;
  CefRefPtr<Request> self(this);
  // Posted even from the IO thread, so a provider there may call Continue inside OnRequest and
  // return before OnContinue runs. The captured reference keeps the request alive until then.
  CefPostTask(TID_IO, base::Closure([self, handler] { self->manager_->OnContinue(self, handler); }));
}

void CefResourceManager::AddProvider(Provider* provider, int order, const std::string&) {
  // Takes ownership at once, whichever thread later adds the provider.
  std::shared_ptr<Provider> owned(provider);
  if (!owned)
    return;
  if (CefCurrentlyOn(TID_IO)) {
    AddProviderOnIoThread(owned, order);
    return;
  }
  CefRefPtr<CefResourceManager> self(this);
  CefPostTask(TID_IO, base::Closure([self, owned, order] { self->AddProviderOnIoThread(owned, order); }));
}

void CefResourceManager::AddProviderOnIoThread(std::shared_ptr<Provider> provider, int order) {
  auto position = providers_.begin();
  // Equal orders keep the order of arrival: with 0, 5 and 5 present, a new 5 goes last and a new 3
  // goes after the 0.
  while (position != providers_.end() && position->first <= order)
    ++position;
  providers_.emplace(position, order, std::move(provider));
}

void CefResourceManager::AddDirectoryProvider(const std::string& url_path, const std::string& directory_path,
                                              int order, const std::string& identifier) {
  AddProvider(new DirectoryProvider(url_path, directory_path), order, identifier);
}

void CefResourceManager::SetUrlFilter(const UrlFilter& filter) {
  if (CefCurrentlyOn(TID_IO)) {
    SetUrlFilterOnIoThread(filter);
    return;
  }
  CefRefPtr<CefResourceManager> self(this);
  CefPostTask(TID_IO, base::Closure([self, filter] { self->SetUrlFilterOnIoThread(filter); }));
}

void CefResourceManager::SetUrlFilterOnIoThread(const UrlFilter& filter) { url_filter_ = filter; }

cef_return_value_t CefResourceManager::OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                            CefRefPtr<CefRequest> request,
                                                            CefRefPtr<CefRequestCallback> callback) {
  if (providers_.empty())
    return RV_CONTINUE;
  const std::string url = request->GetURL().ToString();
  // The filter sees the full URL; the query and fragment are cut from its result.
  CefRefPtr<Request> state =
      new Request(this, WithoutQueryAndFragment(url_filter_ ? url_filter_(url) : url), request, callback);
  state->next_provider_ = providers_.begin();
  Advance(state);
  return RV_CONTINUE_ASYNC;
}

void CefResourceManager::Advance(CefRefPtr<Request> request) {
  while (request->next_provider_ != providers_.end()) {
    // Steps on before asking, so a later null answer resumes at the following provider.
    const std::shared_ptr<Provider> provider = (request->next_provider_++)->second;
    request->answered_ = false;
    if (provider->OnRequest(request))
      return;
  }
  // Nobody answered: the request goes on as usual.
  CefRefPtr<CefRequestCallback> callback;
  callback.swap(request->callback_);
  callback->Continue(true);
}

void CefResourceManager::OnContinue(CefRefPtr<Request> request, CefRefPtr<CefResourceHandler> handler) {
  if (!handler) {
    Advance(request);
    return;
  }
  // Stored before the request continues, since GetResourceHandler looks it up by the same
  // identifier.
  pending_handlers_[request->request_->GetIdentifier()] = handler;
  CefRefPtr<CefRequestCallback> callback;
  callback.swap(request->callback_);
  callback->Continue(true);
}

CefRefPtr<CefResourceHandler> CefResourceManager::GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                     CefRefPtr<CefRequest> request) {
  auto it = pending_handlers_.find(request->GetIdentifier());
  if (it == pending_handlers_.end())
    return nullptr;
  CefRefPtr<CefResourceHandler> handler = it->second;
  // Each handler is handed out once.
  pending_handlers_.erase(it);
  return handler;
}
