#include "platform/framework/engine/request_context_impl.h"

namespace cef_engine {

RequestContextImpl::RequestContextImpl(bool is_global, std::shared_ptr<Storage> storage,
                                       CefRefPtr<CefRequestContextHandler> handler)
    : is_global_(is_global), storage_(std::move(storage)), handler_(handler) {}

bool RequestContextImpl::IsSame(CefRefPtr<CefRequestContext> other) { return other.get() == this; }

bool RequestContextImpl::IsSharingWith(CefRefPtr<CefRequestContext> other) {
  auto* impl = dynamic_cast<RequestContextImpl*>(other.get());
  return impl && impl->storage_ == storage_;
}

bool RequestContextImpl::RegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                                      CefRefPtr<CefSchemeHandlerFactory> factory) {
  if (is_global_)
    return CefRegisterSchemeHandlerFactory(scheme_name, domain_name, factory);
  schemes_.Register(scheme_name, domain_name, factory);
  return true;
}

bool RequestContextImpl::ClearSchemeHandlerFactories() {
  if (is_global_)
    return CefClearSchemeHandlerFactories();
  schemes_.Clear();
  return true;
}

CefRefPtr<CefSchemeHandlerFactory> RequestContextImpl::FindSchemeHandlerFactory(const std::string& scheme,
                                                                               const std::string& domain) {
  if (CefRefPtr<CefSchemeHandlerFactory> own = schemes_.Find(scheme, domain))
    return own;
  return SchemeRegistry::Global().Find(scheme, domain);
}

}  // namespace cef_engine

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  static CefRequestContext* global = [] {
    auto* context = new cef_engine::RequestContextImpl(
        true, std::make_shared<cef_engine::RequestContextImpl::Storage>(), nullptr);
    context->AddRef();  // Lives as long as the process.
    return context;
  }();
  return global;
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(const CefRequestContextSettings& settings,
                                                              CefRefPtr<CefRequestContextHandler> handler) {
  auto storage = std::make_shared<cef_engine::RequestContextImpl::Storage>();
  storage->cache_path = settings.cache_path.ToString();
  return new cef_engine::RequestContextImpl(false, storage, handler);
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(CefRefPtr<CefRequestContext> other,
                                                              CefRefPtr<CefRequestContextHandler> handler) {
  auto* impl = dynamic_cast<cef_engine::RequestContextImpl*>(other.get());
  auto storage = impl ? impl->storage() : std::make_shared<cef_engine::RequestContextImpl::Storage>();
  return new cef_engine::RequestContextImpl(false, storage, handler);
}
