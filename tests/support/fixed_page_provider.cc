/*
 * Keeps the request under a mutex, then continues it with a stream handler over the fixed HTML, so
 * a test on another thread can ask what came last.
 */
#include "tests/support/fixed_page_provider.h"

#include "include/wrapper/cef_stream_resource_handler.h"

namespace test_support {

bool FixedPageProvider::OnRequest(scoped_refptr<CefResourceManager::Request> request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = request->request();
  }
  // Runs after the lock is released, so nothing it triggers can block on last().
  request->Continue(HtmlHandler(html_));
  return true;
}

CefRefPtr<CefRequest> FixedPageProvider::last() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

CefRefPtr<CefResourceHandler> HtmlHandler(const std::string& html) {
  return new CefStreamResourceHandler("text/html", CefStreamReader::CreateForData(html.data(), html.size()));
}

}  // namespace test_support
