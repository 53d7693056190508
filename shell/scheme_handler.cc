/*
 * Builds each answer completely in memory and then hands it out in pieces. The factory makes a new
 * handler for every request, so body, type and read offset belong to a single request and are
 * never reset. ProcessRequest chooses the body by the URL, GetResponseHeaders reports its type and
 * length, and ReadResponse copies it out.
 */
#include "shell/scheme_handler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "include/cef_resource_handler.h"
#include "include/cef_scheme.h"
#include "shell/html_util.h"
#include "shell/resource_util.h"
#include "shell/test_runner.h"

namespace client {
namespace scheme_test {
namespace {

const char kPageHead[] =
    "<html><head><title>Client Scheme Handler</title></head><body bgcolor=\"white\">This contents of this page page "
    "are served by the ClientSchemeHandler class handling the client:// protocol.<br/>You should see an image:<br/>"
    "<img src=\"client://tests/logo.png\"><pre>";
const char kPageTail[] =
    "</pre><br/>Try the test form:<form method=\"POST\" action=\"handler.html\"><input type=\"text\" "
    "name=\"field1\"><input type=\"text\" name=\"field2\"><input type=\"submit\"></form></body></html>";

// Answers one request, synchronously inside ProcessRequest.
class ClientSchemeHandler : public CefResourceHandler {
 public:
  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override {
    const std::string url = request->GetURL().ToString();
    if (url.find("handler.html") != std::string::npos) {
      // The dump is escaped because it repeats text from the request, which would otherwise be
      // read as markup. The head leaves a preformatted block open around it, which the tail
      // closes.
      data_ = kPageHead + EscapeHtml(test_runner::DumpRequestContents(request)) + kPageTail;
      mime_type_ = "text/html";
    } else if (url.find("logo.png") != std::string::npos && LoadBinaryResource("logo.png", data_)) {
      mime_type_ = "image/png";
    } else {
      // Cancels the request, both for an unknown name and for an image that could not be loaded.
      return false;
    }
    callback->Continue();
    return true;
  }

  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& response_length, CefString&) override {
    response->SetMimeType(mime_type_);
    response->SetStatus(200);
    response_length = static_cast<int64_t>(data_.length());
  }

  bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback>) override {
    bytes_read = 0;
    // Returning false with zero bytes ends the response. The test also keeps the subtraction below
    // from wrapping. A 10-byte body read 4 bytes at a time yields 4, 4 and 2, then false.
    if (offset_ >= data_.length() || bytes_to_read <= 0)
      return false;
    const size_t count = std::min(static_cast<size_t>(bytes_to_read), data_.length() - offset_);
    std::memcpy(data_out, data_.data() + offset_, count);
    offset_ += count;
    bytes_read = static_cast<int>(count);
    return true;
  }

  void Cancel() override {}

 private:
  std::string data_;
  std::string mime_type_;
  uint64_t offset_ = 0;

  IMPLEMENT_REFCOUNTING(ClientSchemeHandler);
};

class ClientSchemeHandlerFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    return new ClientSchemeHandler();
  }

  IMPLEMENT_REFCOUNTING(ClientSchemeHandlerFactory);
};

}  // namespace

void RegisterSchemeHandlers() { CefRegisterSchemeHandlerFactory("client", "tests", new ClientSchemeHandlerFactory()); }

}  // namespace scheme_test
}  // namespace client
