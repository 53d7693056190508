// The WebKit context behind one request context's storage: its website data
// and cache folders, plain http through the loopback proxy, the URI schemes
// the framework's handlers answer, and the start of its web processes with
// the helper module. Contexts that share storage share one. UI thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>

typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitWebContext WebKitWebContext;

namespace cef_engine {

class WebContext {
 public:
  // The context of storage `storage_id`, made on first use with its data and
  // cache under `cache_path`; when that is empty, in a folder of the run's
  // own that goes with the context.
  static WebKitWebContext* ForStorage(uint64_t storage_id, const std::string& cache_path);
  // Any thread. From now on `scheme` is answered by the framework's
  // handlers in every context, those there are and those to come.
  static void AddScheme(const std::string& scheme);
  // Ends every context (framework shutdown).
  static void ReleaseAll();

  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

 private:
  explicit WebContext(const std::string& cache_path);
  ~WebContext();

  void RegisterScheme(const std::string& scheme);

  // WebKit's signals.
  static void InitializeWebExtensions(WebKitWebContext* context, void* self);
  static void SchemeRequested(WebKitURISchemeRequest* request, void* self);
  static void DownloadStarted(WebKitWebContext* context, WebKitDownload* download, void* self);

  // The folder of a context without a cache path; removed with the context.
  const std::string run_folder_;
  WebKitWebContext* context_;
  std::set<std::string> schemes_;
};

}  // namespace cef_engine
