#include <gtest/gtest.h>

#include "tests/shell/tooling/tooling_fixture.h"
#include "tests/support/fixed_page_provider.h"

namespace {

using tooling_test::ToolingTest;

// The request dump's own lines: its text up to the headers WebKit sends.
std::string DumpHead(const std::string& dump) { return dump.substr(0, dump.find("\nHeaders:")); }

TEST_F(ToolingTest, TestPagesComeFromTheResourceFolder) {
  const std::string other_tests = Resource("other_tests.html");
  // Two empty strings would compare equal further down, so a missing resource has to stop the test
  // here.
  ASSERT_FALSE(other_tests.empty());
  const std::string page = Load("http://tests/other_tests");
  EXPECT_EQ(LastOutcome(), 200);
  EXPECT_EQ(page, Parsed(other_tests));
  // The query and the fragment play no part in finding the file.
  const std::string with_query = Load("http://tests/other_tests.html?from=menu#top");
  EXPECT_EQ(with_query, Parsed(other_tests));
  Load("http://tests/logo.png");
  EXPECT_EQ(Evaluate("document.images[0].naturalWidth + 'x' + document.images[0].naturalHeight"),
            PngSize(Resource("logo.png")))
      << "the picture arrives whole";
}

TEST_F(ToolingTest, TheResponseFilterPageIsRewrittenWhileItLoads) {
  const std::string page = Load("http://tests/response_filter");
  EXPECT_EQ(page.find("REPLACE_THIS_STRING"), std::string::npos);
  for (const char* replaced :
       {"1. This is the replaced string!", "2. This is the replaced string!", "3. This is the replaced string!"})
    EXPECT_NE(page.find(replaced), std::string::npos) << replaced;
  const std::string other = Load("http://tests/other_tests");
  EXPECT_EQ(other, Parsed(Resource("other_tests.html"))) << "other pages are not filtered";
}

TEST_F(ToolingTest, TheRequestDumpAnswersByItsFilteredUrl) {
  // Answers what the dump declines, so a URL that is not the dump's shows "fallback" instead of a
  // load error.
  manager_->AddProvider(new test_support::FixedPageProvider("<p>fallback</p>"), 200, "");
  Load("http://tests/request?a=1&b=2#end");
  // The fragment "#end" is not part of the dumped URL, while the query is.
  EXPECT_EQ(DumpHead(Evaluate("document.querySelector('pre').textContent")),
            "URL: http://tests/request?a=1&b=2\nMethod: GET");
  EXPECT_EQ(Evaluate("document.body.getAttribute('bgcolor')"), "white");
  Load("http://tests/Request");
  EXPECT_EQ(Evaluate("document.body.textContent"), "fallback") << "the comparison keeps letter case";
  // "request.htm" already has an extension, so it is not completed to "request.html" and does not
  // reach the dump.
  Load("http://tests/request.htm");
  EXPECT_EQ(Evaluate("document.body.textContent"), "fallback");
}

TEST_F(ToolingTest, TheDumpPageShowsRequestTextAsText) {
  // Puts the frame on the request's own origin before LoadRequest() is called.
  Load("http://tests/other_tests");
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://tests/request?<b>x</b>");
  // The value holds both kinds of quote, an ampersand, a script and an unclosed <b>. Any of the
  // markup taken as such would add elements to the <pre> or set the title.
  request->SetHeaderMap({{"X-Quote", "\"'&<script>document.title = 'ran'</script><b>"}});
  client_->browser()->GetMainFrame()->LoadRequest(request);
  Loaded();
  const std::string dump = Evaluate("document.querySelector('pre').textContent");
  EXPECT_NE(dump.find("\tX-Quote: \"'&<script>document.title = 'ran'</script><b>"), std::string::npos) << dump;
  EXPECT_EQ(Evaluate("document.querySelectorAll('pre *').length"), "0") << "nothing of the request became markup";
  EXPECT_EQ(Evaluate("document.title"), "") << "no script of the request ran";
}

}  // namespace
