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

// The page with its request dump left out.
std::string WithoutDump(std::string page) {
  const size_t start = page.find("<pre>");
  const size_t end = page.find("</pre>");
  // Five is the length of "<pre>", so both tags stay and only the text between them goes. A page
  // without the pair is returned whole, and the comparison then shows the difference.
  if (start != std::string::npos && end != std::string::npos && start < end)
    page.erase(start + 5, end - start - 5);
  return page;
}

class SchemeHandlerTest : public ToolingTest {
 protected:
  SchemeHandlerTest() { client::test_runner::RegisterSchemeHandlers(); }

  // The request dump the page shows: its text up to the headers WebKit
  // sends, and its post data.
  std::string Dump() {
    const std::string dump = Evaluate("document.querySelector('pre').textContent");
    const size_t headers = dump.find("\nHeaders:");
    const size_t post_data = dump.find("\nPost Data:");
    // Without a "Headers:" line the find gives npos, and substr then keeps the full text. The post
    // data is put back behind the cut, starting with its own line feed, so a POST reads "URL,
    // Method, Post Data" with the varying headers gone.
    return dump.substr(0, headers) + (post_data == std::string::npos ? "" : dump.substr(post_data));
  }
};

TEST_F(SchemeHandlerTest, TheHandlerPageShowsItsOwnRequest) {
  // A query, a subfolder or "logo.png" in the middle of the path does not matter: each of these
  // URLs gets the handler page, even the one that contains both names.
  for (const char* url : {"client://tests/handler.html", "client://tests/handler.html?x=1",
                          "client://tests/sub/handler.html", "client://tests/logo.png/handler.html"}) {
    const std::string page = Load(url);
    EXPECT_EQ(LastOutcome(), 200) << url;
    EXPECT_EQ(WithoutDump(page), Parsed(std::string(kHead) + kTail)) << url;
    EXPECT_EQ(Dump(), std::string("URL: ") + url + "\nMethod: GET") << url;
  }
}

TEST_F(SchemeHandlerTest, ThePostedFormIsListedAsOneBytesElementAndEscaped) {
  Load("client://tests/handler.html");
  // The page's own form, sent as plain text so that its markup reaches the
  // page as it was typed.
  client_->browser()->GetMainFrame()->ExecuteJavaScript(
      "var form = document.forms[0]; form.enctype = 'text/plain';"
      "form.field1.value = '<i>'; form.field2.value = 'b&c'; form.submit();",
      "", 0);
  // form.submit() starts a navigation from script, so the dump may be read only once the new page
  // has loaded.
  Loaded();
  EXPECT_EQ(Dump(), "URL: client://tests/handler.html\nMethod: POST\nPost Data:\n\tBytes: field1=<i>\nfield2=b&c\n")
      << "the page reads its line ends as line feeds";
  EXPECT_EQ(Evaluate("document.querySelectorAll('pre *').length"), "0") << "the form's text became no markup";
}

TEST_F(SchemeHandlerTest, TheLogoComesFromTheResourceFolderAndOtherDomainsAreNotServed) {
  Load("client://tests/logo.png");
  EXPECT_EQ(LastOutcome(), 200);
  // The natural size is known only for a picture that was decoded, so comparing it with the size
  // in the file shows that the body arrived as a usable image.
  EXPECT_EQ(Evaluate("document.images[0].naturalWidth + 'x' + document.images[0].naturalHeight"),
            PngSize(Resource("logo.png")));
  Load("client://tests/other.png");
  EXPECT_EQ(LastOutcome(), ERR_ABORTED) << "neither name: the handler declines";
  Load("client://other/handler.html");
  EXPECT_EQ(LastOutcome(), ERR_UNKNOWN_URL_SCHEME) << "the factory serves the domain tests only";
}

// Counts Continue() calls, so that a handler that answers at once can be told from one that has
// not answered yet.
class CountingCallback : public CefCallback {
 public:
  int continued = 0;
  void Continue() override { ++continued; }
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(CountingCallback);
};

// Here the handler is called without a browser or frame. The request has no headers set, so the
// expected dump stops after the method line. One-byte reads make the handler keep its own position
// over as many calls as the body has bytes.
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
    // These start values are ones the handler would not produce: a length still at -1 would fail
    // the size check at the end, and the redirect must come back unchanged.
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
    // The end of the body is a false return with a count of zero, not a final read that carries
    // data.
    EXPECT_EQ(read, 0);
    EXPECT_EQ(body, c.body) << c.url;
    // The length announced with the headers must be the number of bytes that really came.
    EXPECT_EQ(static_cast<int64_t>(body.size()), length) << c.url;
  }
}

}  // namespace
