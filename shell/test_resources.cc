// The test resources of the resource manager and the forwarding of the
// response filters and the scheme handlers.
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "shell/html_util.h"
#include "shell/request_url_filter.h"
#include "shell/resource_util.h"
#include "shell/response_filter_test.h"
#include "shell/scheme_handler.h"
#include "shell/test_runner.h"

namespace client {
namespace test_runner {
namespace {

// The lower order is asked first, so a request.html in the resource folder cannot take the place
// of the dump page.
constexpr int kDumpProviderOrder = 0;
constexpr int kResourceFolderOrder = 100;

// Answers the dump URL with a page showing the request.
class RequestDumpResourceProvider : public CefResourceManager::Provider {
 public:
  explicit RequestDumpResourceProvider(const std::string& url) : url_(url) {}

  // Returning false passes the request on to the next provider. Returning true claims it, and
  // Continue then supplies the handler that answers it.
  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    // The manager's url() comes without query or fragment, so "request.html?a=1" still matches
    // here, while the dump shows the full address.
    if (request->url() != url_)
      return false;
    // The dump holds raw header and post text, so it is escaped here before it becomes part of the
    // page.
    const std::string page = "<html><body bgcolor=\"white\"><pre>" +
                             EscapeHtml(DumpRequestContents(request->request())) + "</pre></body></html>";
    request->Continue(
        new CefStreamResourceHandler("text/html", CefStreamReader::CreateForData(page.data(), page.size())));
    return true;
  }

 private:
  const std::string url_;
};

}  // namespace

void SetupResourceManager(CefRefPtr<CefResourceManager> resource_manager) {
  if (!CefCurrentlyOn(TID_IO)) {
    // The bound reference keeps the manager alive until the task has run on the IO thread.
    CefPostTask(TID_IO, base::Bind(SetupResourceManager, resource_manager));
    return;
  }
  const std::string test_origin = kTestOrigin;
  resource_manager->SetUrlFilter(RequestUrlFilter);
  resource_manager->AddProvider(new RequestDumpResourceProvider(test_origin + "request.html"), kDumpProviderOrder,
                                std::string());
  std::string resource_dir;
  // Without a resource folder the dump page is still served, as its provider is already in place.
  if (GetResourceDir(resource_dir))
    resource_manager->AddDirectoryProvider(test_origin, resource_dir, kResourceFolderOrder, std::string());
}

CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                       CefRefPtr<CefRequest> request,
                                                       CefRefPtr<CefResponse> response) {
  return response_filter_test::GetResourceResponseFilter(browser, frame, request, response);
}

void RegisterSchemeHandlers() { scheme_test::RegisterSchemeHandlers(); }

}  // namespace test_runner
}  // namespace client
