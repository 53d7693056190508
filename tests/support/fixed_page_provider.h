// A resource provider that answers every request with one fixed page and
// keeps the last request it answered.
#pragma once

#include <mutex>
#include <string>

#include "include/wrapper/cef_resource_manager.h"

namespace test_support {

class FixedPageProvider : public CefResourceManager::Provider {
 public:
  explicit FixedPageProvider(std::string html) : html_(std::move(html)) {}

  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override;
  CefRefPtr<CefRequest> last();

 private:
  const std::string html_;
  std::mutex mutex_;
  CefRefPtr<CefRequest> last_;
};

// A handler answering `html` as text/html.
CefRefPtr<CefResourceHandler> HtmlHandler(const std::string& html);

}  // namespace test_support
