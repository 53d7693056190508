/*
 * Owns the WebKit contexts, one for each storage id, and connects them to the engine: http goes to
 * the loopback proxy, custom schemes to StartSchemeRequest, downloads to Download, and new web
 * processes get the helper module with its start data. Scheme names live in a registry that any
 * thread may add to, while the contexts belong to the UI thread. A new context registers the names
 * known so far, and a posted task brings later names to the contexts that already exist.
 */
#include "platform/framework/engine/web_context.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/engine/child_descriptors.h"
#include "platform/framework/engine/download.h"
#include "platform/framework/engine/loopback_proxy.h"
#include "platform/framework/engine/scheme_request.h"
#include "platform/framework/engine/subprocess_path.h"
#include "platform/framework/ipc/web_process_data.h"
#include "platform/framework/src/framework_state.h"

namespace cef_engine {
namespace {

// WebKit answers these itself; it refuses to hand them to anyone else.
bool IsWebKitsOwnScheme(const std::string& scheme) {
  static const char* const kOwn[] = {"http", "https", "file", "about", "data", "blob", "javascript", "ws", "wss"};
  for (const char* own : kOwn) {
    if (scheme == own)
      return true;
  }
  return false;
}

struct Registry {
  // Guards `schemes` only; `contexts` needs no lock because it stays on one thread.
  std::mutex mutex;
  // Every scheme the framework's handlers answer.
  std::set<std::string> schemes;
  // UI thread.
  std::map<uint64_t, WebContext*> contexts;
};

Registry& TheRegistry() {
  // Intentionally leaked: schemes may be added from any thread until exit.
  static Registry* registry = new Registry();
  return *registry;
}

// Returns a copy, so the lock is not held while a context registers the names with WebKit.
std::set<std::string> Schemes() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.schemes;
}

// "/a/b/c.so" gives "/a/b"; a path without a slash comes back whole.
std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }

WebKitWebsiteDataManager* NewDataManager(const std::string& folder) {
  const std::string data = folder + "/WebsiteData";
  const std::string cache = folder + "/Cache";
  return webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
                                         nullptr);
}

// A folder of this run's own for a context without a cache path. WebKit's
// in-memory sessions tell nobody of their pages' console messages, so such
// a context keeps its data on disk, but only until it ends.
std::string NewRunFolder() {
  // Prefers the user's runtime folder and falls back to the temporary one when it is null or
  // empty.
  const char* runtime = g_get_user_runtime_dir();
  std::string pattern = std::string(runtime && *runtime ? runtime : g_get_tmp_dir()) + "/tillora-webkit-XXXXXX";
  // g_mkdtemp creates the folder and writes its final name over the X's in place, so `pattern`
  // names the real folder afterwards.
  return g_mkdtemp(pattern.data()) ? pattern : std::string();
}

// Plain http goes through the loopback proxy, where the framework's request
// handling sees it; every other scheme WebKit fetches directly.
void RouteHttpThroughProxy(WebKitWebsiteDataManager* manager) {
  // No default proxy and no list of ignored hosts: the only proxy is the one added for http below.
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(nullptr, nullptr);
  webkit_network_proxy_settings_add_proxy_for_scheme(settings, "http", LoopbackProxy::Address().c_str());
  webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
}

void ApplySecurity(WebKitSecurityManager* security, const cef_testing::CustomScheme& scheme) {
  const char* name = scheme.name.c_str();
  if (scheme.is_local)
    webkit_security_manager_register_uri_scheme_as_local(security, name);
  if (scheme.is_display_isolated)
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, name);
  if (scheme.is_secure)
    webkit_security_manager_register_uri_scheme_as_secure(security, name);
  if (scheme.is_cors_enabled)
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name);
}

// What a new renderer is started with: the command line the application
// may add to, and the extra information it hands the render thread.
ipc::WebProcessData RendererStart() {
  // The pointer is copied under the lock and used after it is released, because the application's
  // handlers may call framework functions that take the same lock.
  CefRefPtr<CefApp> application;
  {
    cef_internal::FrameworkState& state = cef_internal::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    application = state.application;
  }
  CefRefPtr<CefBrowserProcessHandler> handler = application ? application->GetBrowserProcessHandler() : nullptr;
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  // SubprocessPath locks the state's mutex itself, so calling it inside the block above would
  // deadlock.
  command_line->SetProgram(SubprocessPath());
  command_line->AppendSwitchWithValue("type", "renderer");
  CefRefPtr<CefListValue> extra_info = CefListValue::Create();
  if (handler) {
    // The handlers run after the program and type are set, so they see them, and before the
    // arguments are read out, so their additions reach the renderer.
    handler->OnBeforeChildProcessLaunch(command_line);
    handler->OnRenderProcessThreadCreated(extra_info);
  }
  ipc::WebProcessData data;
  std::vector<CefString> argv;
  command_line->GetArgv(argv);
  for (const CefString& argument : argv)
    data.argv.push_back(argument.ToString());
  data.extra_info = extra_info;
  data.request_token = LoopbackProxy::Token();
  return data;
}

}  // namespace

WebContext::WebContext(const std::string& cache_path)
    : run_folder_(cache_path.empty() ? NewRunFolder() : std::string()) {
  // The context may start its network process from here on.
  KeepDescriptorsFromChildren();
  WebKitWebsiteDataManager* manager = NewDataManager(cache_path.empty() ? run_folder_ : cache_path);
  // The proxy is set before the context exists, so no request of its pages can go out around it.
  RouteHttpThroughProxy(manager);
  context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, nullptr));
  // The context holds its own reference to the manager by now.
  g_object_unref(manager);
  // Connected before the context is handed to anyone, so the first web process already gets its
  // start data.
  g_signal_connect(context_, "initialize-web-extensions", G_CALLBACK(InitializeWebExtensions), this);
  g_signal_connect(context_, "download-started", G_CALLBACK(DownloadStarted), this);
  // Copied so that the state's lock is free again before the calls into WebKit.
  std::vector<cef_testing::CustomScheme> custom_schemes;
  {
    cef_internal::FrameworkState& state = cef_internal::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    custom_schemes = state.custom_schemes;
  }
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  for (const cef_testing::CustomScheme& scheme : custom_schemes) {
    RegisterScheme(scheme.name);
    ApplySecurity(security, scheme);
  }
  // A scheme may be both declared as custom and given a factory; RegisterScheme ignores the second
  // time.
  for (const std::string& scheme : Schemes())
    RegisterScheme(scheme);
}

WebContext::~WebContext() {
  // Others may still hold the WebKit context after the unref below; with the handlers gone, its
  // signals no longer carry a pointer to this deleted object.
  g_signal_handlers_disconnect_by_data(context_, this);
  g_object_unref(context_);
  // Set only when no cache path was given, so a cache folder named by the caller is not removed.
  // The error_code overload reports a failed removal there instead of throwing in a destructor.
  if (!run_folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(run_folder_, ignored);
  }
}

WebKitWebContext* WebContext::ForStorage(uint64_t storage_id, const std::string& cache_path) {
  // The reference is to the map's own slot, null for a new id, so the assignment below stores the
  // context. `cache_path` therefore counts only on the first call for an id. The caller gets no
  // reference of its own: the WebContext keeps one until ReleaseAll.
  WebContext*& context = TheRegistry().contexts[storage_id];
  if (!context)
    context = new WebContext(cache_path);
  return context->context_;
}

void WebContext::AddScheme(const std::string& scheme) {
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A name already in the set has had its task posted before, and newer contexts read it from
    // the set.
    if (!registry.schemes.insert(scheme).second)
      return;
  }
  // A context created between the insert and this task has the scheme already; RegisterScheme then
  // does nothing, so neither order loses or doubles a registration.
  CefPostTask(TID_UI, base::Closure([scheme] {
    for (auto& entry : TheRegistry().contexts)
      entry.second->RegisterScheme(scheme);
  }));
}

void WebContext::ReleaseAll() {
  std::map<uint64_t, WebContext*> contexts;
  // Emptied before the deletes, so code that runs during them finds no half-deleted contexts in
  // the registry.
  contexts.swap(TheRegistry().contexts);
  for (auto& entry : contexts)
    delete entry.second;
}

void WebContext::RegisterScheme(const std::string& scheme) {
  // WebKit's own schemes leave before the insert. Another scheme is registered at most once per
  // context, as the set remembers it.
  if (IsWebKitsOwnScheme(scheme) || !schemes_.insert(scheme).second)
    return;
  webkit_web_context_register_uri_scheme(context_, scheme.c_str(), SchemeRequested, this, nullptr);
}

// WebKit emits this signal when it is about to start a web process, so the application's handlers
// are asked anew each time and the helper's folder is looked up again.
void WebContext::InitializeWebExtensions(WebKitWebContext* context, void*) {
  // Repeated here because more descriptors may have been opened since the constructor ran.
  KeepDescriptorsFromChildren();
  const ipc::WebProcessData data = RendererStart();
  webkit_web_context_set_web_extensions_directory(context, Folder(SubprocessPath()).c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, ipc::ToVariant(data));
}

void WebContext::SchemeRequested(WebKitURISchemeRequest* request, void*) { StartSchemeRequest(request); }

void WebContext::DownloadStarted(WebKitWebContext*, WebKitDownload* download, void*) {
  // A download that no browser's page started has nobody to ask.
  if (CefRefPtr<BrowserImpl> browser = BrowserImpl::FromWebView(webkit_download_get_web_view(download)))
    Download::Start(browser, download);
  else
    webkit_download_cancel(download);
}

}  // namespace cef_engine
