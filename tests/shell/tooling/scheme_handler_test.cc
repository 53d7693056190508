#include <gtest/gtest.h>

#include "include/cef_resource_handler.h"
#include "platform/framework/engine/scheme_registry.h"
#include "tests/shell/tooling/tooling_fixture.h"

namespace {

using tooling_test::ToolingTest;

const char kHead[] =
    "<html><head><title>Client Scheme Handler</title></head><body bgcolor=\"white\">This contents of this page page "
    "are served by the ClientSchemeHandler class handling the client:// protocol.<br/>You should see an image:<br/>"
    "<img src=\"client://tests/logo.png\"><pre>";
const char kTail[] =
    "</pre><br/>Try the test form:<form method=\"POST\" action=\"handler.html\"><input type=\"text\" "
    "name=\"field1\"><input type=\"text\" name=\"field2\"><input type=\"submit\"></form></body></html>";

class SchemeHandlerTest : public ToolingTest {
 protected:
  SchemeHandlerTest() { client::test_runner::RegisterSchemeHandlers(); }
};

TEST_F(SchemeHandlerTest, TheHandlerPageShowsItsOwnRequest) {
  EXPECT_EQ(Load("client://tests/handler.html"),
            std::string(kHead) + "URL: client://tests/handler.html\nMethod: GET" + kTail);
  EXPECT_EQ(LastOutcome(), 200);
  for (const char* url : {"client://tests/handler.html?x=1", "client://tests/sub/handler.html",
                          "client://tests/logo.png/handler.html"}) {
    EXPECT_EQ(Load(url), std::string(kHead) + "URL: " + url + "\nMethod: GET" + kTail) << url;
  }
}

TEST_F(SchemeHandlerTest, ThePostedFormIsListedAsOneBytesElementAndEscaped) {
  Load("client://tests/handler.html");
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("client://tests/handler.html");
  const std::string form = "field1=<i>&field2=b";
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  element->SetToBytes(form.size(), form.data());
  CefRefPtr<CefPostData> post_data = CefPostData::Create();
  post_data->AddElement(element);
  request->SetPostData(post_data);
  client_->browser()->GetMainFrame()->LoadRequest(request);
  EXPECT_EQ(Loaded(), std::string(kHead) +
                          "URL: client://tests/handler.html\nMethod: POST\nPost Data:\n\tBytes: "
                          "field1=&lt;i&gt;&amp;field2=b" +
                          kTail);
}

TEST_F(SchemeHandlerTest, TheLogoComesFromTheResourceFolderAndOtherDomainsAreNotServed) {
  // The document comes back as text, which a PNG does not survive whole.
  EXPECT_EQ(Load("client://tests/logo.png"), CefString(Resource("logo.png")).ToString());
  EXPECT_EQ(LastOutcome(), 200);
  Load("client://tests/other.png");
  EXPECT_EQ(LastOutcome(), ERR_ABORTED) << "neither name: the handler declines";
  Load("client://other/handler.html");
  EXPECT_EQ(LastOutcome(), ERR_UNKNOWN_URL_SCHEME) << "the factory serves the domain tests only";
}

class CountingCallback : public CefCallback {
 public:
  int continued = 0;
  void Continue() override { ++continued; }
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(CountingCallback);
};

TEST_F(SchemeHandlerTest, TheBodyCanBeReadOneByteAtATime) {
  CefRefPtr<CefSchemeHandlerFactory> factory = cef_engine::SchemeRegistry::Global().Find("client", "tests");
  ASSERT_TRUE(factory);
  const struct {
    std::string url, mime_type, body;
  } cases[] = {
      {"client://tests/handler.html", "text/html",
       std::string(kHead) + "URL: client://tests/handler.html\nMethod: GET" + kTail},
      {"client://tests/logo.png", "image/png", Resource("logo.png")},
  };
  for (const auto& c : cases) {
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(c.url);
    CefRefPtr<CefResourceHandler> handler = factory->Create(nullptr, nullptr, "client", request);
    CefRefPtr<CountingCallback> callback = new CountingCallback();
    ASSERT_TRUE(handler->ProcessRequest(request, callback));
    EXPECT_EQ(callback->continued, 1) << "answered at once";
    CefRefPtr<CefResponse> response = CefResponse::Create();
    int64_t length = -1;
    CefString redirect = "untouched";
    handler->GetResponseHeaders(response, length, redirect);
    EXPECT_EQ(response->GetStatus(), 200);
    EXPECT_EQ(response->GetMimeType().ToString(), c.mime_type);
    EXPECT_EQ(redirect.ToString(), "untouched");
    std::string body;
    char byte = 0;
    int read = -1;
    while (handler->ReadResponse(&byte, 1, read, callback)) {
      ASSERT_EQ(read, 1);
      body += byte;
    }
    EXPECT_EQ(read, 0);
    EXPECT_EQ(body, c.body) << c.url;
    EXPECT_EQ(static_cast<int64_t>(body.size()), length) << c.url;
  }
}

}  // namespace
