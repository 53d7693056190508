#include <gtest/gtest.h>

#include "tests/shell/tooling/tooling_fixture.h"
#include "tests/support/fixed_page_provider.h"

namespace {

using tooling_test::ToolingTest;

TEST_F(ToolingTest, TestPagesComeFromTheResourceFolder) {
  const std::string other_tests = Resource("other_tests.html");
  ASSERT_FALSE(other_tests.empty());
  EXPECT_EQ(Load("http://tests/other_tests"), other_tests);
  EXPECT_EQ(LastOutcome(), 200);
  EXPECT_EQ(Load("http://tests/other_tests.html?from=menu#top"), other_tests);
  // The document comes back as text, which a PNG does not survive whole.
  EXPECT_EQ(Load("http://tests/logo.png"), CefString(Resource("logo.png")).ToString());
}

TEST_F(ToolingTest, TheResponseFilterPageIsRewrittenWhileItLoads) {
  const std::string page = Load("http://tests/response_filter");
  EXPECT_EQ(page.find("REPLACE_THIS_STRING"), std::string::npos);
  for (const char* replaced : {"1. This is the replaced string!", "2. This is the replaced string!",
                               "3. This is the replaced string!"})
    EXPECT_NE(page.find(replaced), std::string::npos) << replaced;
  EXPECT_EQ(Load("http://tests/other_tests"), Resource("other_tests.html")) << "other pages are not filtered";
}

TEST_F(ToolingTest, TheRequestDumpAnswersByItsFilteredUrl) {
  manager_->AddProvider(new test_support::FixedPageProvider("fallback"), 200, "");
  EXPECT_EQ(Load("http://tests/request?a=1&b=2#end"),
            "<html><body bgcolor=\"white\"><pre>URL: http://tests/request?a=1&amp;b=2#end\nMethod: GET</pre></body>"
            "</html>");
  EXPECT_EQ(Load("http://tests/Request"), "fallback") << "the comparison keeps letter case";
  EXPECT_EQ(Load("http://tests/request.htm"), "fallback");
}

TEST_F(ToolingTest, TheDumpPageShowsRequestTextAsText) {
  Load("http://tests/other_tests");
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://tests/request?<script>alert(1)</script>");
  request->SetHeaderMap({{"X-Quote", "\"'&<b>"}});
  client_->browser()->GetMainFrame()->LoadRequest(request);
  const std::string page = Loaded();
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("URL: http://tests/request?&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("X-Quote: &quot;&#39;&amp;&lt;b&gt;"), std::string::npos);
}

}  // namespace
