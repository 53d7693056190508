/*
 * Implements request contexts as thin objects over a shared Storage, which holds an id, a cache
 * path and the loaded extensions. Scheme factories belong to the single context object instead, so
 * two contexts on one Storage see the same extensions but not each other's factories. The global
 * context passes factory calls on to the process-wide functions, and lookups in other contexts
 * fall back to the global registry. Loading an extension may read its manifest on the FILE thread
 * but always ends on the UI thread, where the extension is recorded and the handler told.
 */
#include "platform/framework/engine/request_context_impl.h"

#include <atomic>

#include "include/cef_parser.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/extension_impl.h"
#include "platform/framework/engine/network_fetch.h"
#include "platform/framework/engine/web_context.h"
#include "platform/framework/src/framework_state.h"

namespace cef_engine {
namespace {

// FILE thread.
CefRefPtr<CefDictionaryValue> ReadManifest(const std::string& folder, cef_errorcode_t& error) {
  const LoadResult file = ReadFileAt(folder + "/manifest.json");
  if (file.error != ERR_NONE) {
    // Whatever went wrong with the read is reported as this one code. On success `error` is not
    // written, so the caller must set it to ERR_NONE beforehand.
    error = ERR_FILE_NOT_FOUND;
    return nullptr;
  }
  CefString parse_error;
  CefRefPtr<CefValue> value = CefParseJSONAndReturnError(file.body, JSON_PARSER_RFC, parse_error);
  // Valid JSON is not enough: a manifest of `[1]` parses to a list and is refused here.
  if (!value || value->GetType() != VTYPE_DICTIONARY) {
    error = ERR_INVALID_ARGUMENT;
    return nullptr;
  }
  return value->GetDictionary();
}

// Counts from 1. The counter is atomic because contexts may be created on several threads and two
// storages must not get the same id.
uint64_t NextStorageId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace

RequestContextImpl::Storage::Storage() : id(NextStorageId()) {}

RequestContextImpl::RequestContextImpl(bool is_global, std::shared_ptr<Storage> storage,
                                       CefRefPtr<CefRequestContextHandler> handler)
    : is_global_(is_global), storage_(std::move(storage)), handler_(handler) {}

bool RequestContextImpl::IsSame(CefRefPtr<CefRequestContext> other) { return other.get() == this; }

// A null context, or one of another class, makes the cast null and counts as not sharing. A
// context shares with itself.
bool RequestContextImpl::IsSharingWith(CefRefPtr<CefRequestContext> other) {
  auto* impl = dynamic_cast<RequestContextImpl*>(other.get());
  return impl && impl->storage_ == storage_;
}

CefString RequestContextImpl::GetCachePath() {
  if (!is_global_)
    return storage_->cache_path;
  // The global context keeps its data where the framework's settings say.
  cef_internal::FrameworkState& state = cef_internal::State();
  // The string is copied into the return value before the lock is released, so the caller holds no
  // reference into the shared settings.
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.settings.cache_path;
}

// Contexts on one Storage pass the same id and so ask for the same WebKit context.
WebKitWebContext* RequestContextImpl::web_context() {
  return WebContext::ForStorage(storage_->id, GetCachePath().ToString());
}

bool RequestContextImpl::RegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                                      CefRefPtr<CefSchemeHandlerFactory> factory) {
  // The global context's own schemes_ is never filled, so its lookups end in
  // SchemeRegistry::Global().
  if (is_global_)
    return CefRegisterSchemeHandlerFactory(scheme_name, domain_name, factory);
  if (scheme_name.empty())
    return false;
  schemes_.Register(scheme_name, domain_name, factory);
  // AddScheme gets no storage id: the scheme name is announced to WebContext as a whole, while the
  // factory stays with this context.
  WebContext::AddScheme(SchemeRegistry::Lower(scheme_name));
  return true;
}

bool RequestContextImpl::ClearSchemeHandlerFactories() {
  if (is_global_)
    return CefClearSchemeHandlerFactories();
  // Drops this context's factories only. Names already given to WebContext::AddScheme are not
  // taken back.
  schemes_.Clear();
  return true;
}

void RequestContextImpl::LoadExtension(const CefString& root_directory, CefRefPtr<CefDictionaryValue> manifest,
                                       CefRefPtr<CefExtensionHandler> handler) {
  CefRefPtr<RequestContextImpl> self(this);
  const std::string path = root_directory.ToString();
  if (manifest) {
    // The caller may change its dictionary after this call returns, before the UI task runs, so
    // the task gets a copy.
    CefRefPtr<CefDictionaryValue> copy = manifest->Copy();
    CefPostTask(TID_UI, base::Closure([self, path, copy, handler] {
      self->FinishExtensionLoad(path, copy, ERR_NONE, handler);
    }));
    return;
  }
  CefPostTask(TID_FILE, base::Closure([self, path, handler] {
    cef_errorcode_t error = ERR_NONE;
    CefRefPtr<CefDictionaryValue> read = ReadManifest(path, error);
    CefPostTask(TID_UI, base::Closure([self, path, read, error, handler] {
      self->FinishExtensionLoad(path, read, error, handler);
    }));
  }));
}

void RequestContextImpl::FinishExtensionLoad(const std::string& path, CefRefPtr<CefDictionaryValue> manifest,
                                             cef_errorcode_t error, CefRefPtr<CefExtensionHandler> handler) {
  // After a failed read the manifest is null, so this must return before an ExtensionImpl is built
  // from it.
  if (error != ERR_NONE) {
    if (handler)
      handler->OnExtensionLoadFailed(error);
    return;
  }
  CefRefPtr<ExtensionImpl> extension = new ExtensionImpl(path, manifest);
  {
    // The lock ends with this block, before the handler is called. A handler that calls
    // FindExtension would otherwise block on the same mutex.
    std::lock_guard<std::mutex> lock(storage_->extensions_mutex);
    // Loading an extension whose identifier is already present replaces the earlier entry.
    storage_->extensions[extension->identifier()] = extension;
  }
  if (handler)
    handler->OnExtensionLoaded(extension);
}

CefRefPtr<CefExtension> RequestContextImpl::FindExtension(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(storage_->extensions_mutex);
  auto it = storage_->extensions.find(identifier);
  return it == storage_->extensions.end() ? nullptr : it->second;
}

CefRefPtr<CefSchemeHandlerFactory> RequestContextImpl::FindSchemeHandlerFactory(const std::string& scheme,
                                                                               const std::string& domain) {
  if (CefRefPtr<CefSchemeHandlerFactory> own = schemes_.Find(scheme, domain))
    return own;
  return SchemeRegistry::Global().Find(scheme, domain);
}

}  // namespace cef_engine

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  // The static is initialised once even when several threads arrive together. The pointer is raw,
  // so the extra reference taken below is what keeps the object alive between callers.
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
  // Each call makes a new Storage with a new id, so two contexts created with the same cache path
  // still do not count as sharing.
  auto storage = std::make_shared<cef_engine::RequestContextImpl::Storage>();
  storage->cache_path = settings.cache_path.ToString();
  return new cef_engine::RequestContextImpl(false, storage, handler);
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(CefRefPtr<CefRequestContext> other,
                                                              CefRefPtr<CefRequestContextHandler> handler) {
  auto* impl = dynamic_cast<cef_engine::RequestContextImpl*>(other.get());
  // Without a usable `other` the new context gets an empty Storage of its own. With one it shares
  // the extensions, but starts with no factories and is not global, even when `other` is.
  auto storage = impl ? impl->storage() : std::make_shared<cef_engine::RequestContextImpl::Storage>();
  return new cef_engine::RequestContextImpl(false, storage, handler);
}
