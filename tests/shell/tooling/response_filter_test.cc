/*
 * Tests the URL rewriting for test pages and the two response filters by calling them directly,
 * with no browser or network. FilterFor() asks the client for the filter of a URL and initialises
 * it, and Filter() then makes one call with a chosen output size. A filter keeps state between
 * calls, so the order of the calls on one filter object is part of what a test checks: the
 * replacement count, a partial match and output that did not fit all carry over.
 */
#include "shell/response_filter_test.h"

#include <gtest/gtest.h>

#include "include/cef_command_line.h"
#include "shell/request_url_filter.h"

namespace {

using client::test_runner::RequestUrlFilter;

TEST(RequestUrlFilterTest, ExtensionlessTestUrlsBecomeHtmlFiles) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://tests/request", "http://tests/request.html"},
      {"http://tests/x?y=1", "http://tests/x.html?y=1"},
      {"http://tests/x#top", "http://tests/x.html#top"},
      {"http://tests/a.b/c", "http://tests/a.b/c.html"},
      {"http://tests/logo.png", "http://tests/logo.png"},
      {"http://tests/", "http://tests/.html"},
      {"http://tests/x#a?b", "http://tests/x#a.html?b"},
      {"http://tests/x.y?z", "http://tests/x.y?z"},
      {"https://tests/x", "https://tests/x"},
      {"http://other/x", "http://other/x"},
      {"http://testsx/y", "http://testsx/y"},
      {"see http://tests/x", "see http://tests/x"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RequestUrlFilter(c.in), c.out) << c.in;
}

// One call of a filter with a fresh output buffer of `out_size` bytes.
struct Pass {
  std::string output;
  size_t read = 0;
  cef_response_filter_status_t status = RESPONSE_FILTER_ERROR;
};

// The input is a copy because the filter takes a non-const pointer. Empty input and a zero-sized
// output are passed as null pointers, the form in which the end of a body is signalled here.
Pass Filter(CefRefPtr<CefResponseFilter> filter, std::string input, size_t out_size) {
  Pass pass;
  std::string out(out_size, '\0');
  size_t written = 0;
  pass.status = filter->Filter(input.empty() ? nullptr : input.data(), input.size(), pass.read,
                               out_size ? out.data() : nullptr, out_size, written);
  // The buffer is filled with zero bytes beforehand, so only the part the filter reports as
  // written is kept.
  pass.output = out.substr(0, written);
  return pass;
}

// Returns null when the URL gets no filter, which some tests expect. InitFilter() has to succeed
// before the first Filter() call.
CefRefPtr<CefResponseFilter> FilterFor(const std::string& url) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  CefRefPtr<CefResponseFilter> filter =
      client::response_filter_test::GetResourceResponseFilter(nullptr, nullptr, request, CefResponse::Create());
  if (filter) {
    EXPECT_TRUE(filter->InitFilter());
  }
  return filter;
}

TEST(FindReplaceFilterTest, ReplacesAndNumbersEveryOccurrence) {
  CefRefPtr<CefResponseFilter> filter = FilterFor("http://tests/response_filter.html");
  ASSERT_TRUE(filter);
  Pass pass = Filter(filter, "xxREPLACE_THIS_STRINGyy", 4096);
  EXPECT_EQ(pass.output, "xx1. This is the replaced string!yy");
  EXPECT_EQ(pass.read, 23u);
  EXPECT_EQ(pass.status, RESPONSE_FILTER_DONE);
  // The same filter object goes on counting, so this occurrence is number 2.
  EXPECT_EQ(Filter(filter, "-REPLACE_THIS_STRING-", 4096).output, "-2. This is the replaced string!-");
  EXPECT_EQ(Filter(filter, "RREPLACE_THIS_STRING", 4096).output, "RREPLACE_THIS_STRING")
      << "the byte that ends a partial match does not start a new one";
}

TEST(FindReplaceFilterTest, AMatchMayRunAcrossInputs) {
  CefRefPtr<CefResponseFilter> filter = FilterFor("http://tests/response_filter");
  // All 12 bytes are taken but none is written, since they may still turn out to be the start of
  // the 19-byte search string.
  Pass first = Filter(filter, "REPLACE_THIS", 4096);
  EXPECT_EQ(first.output, "");
  EXPECT_EQ(first.read, 12u);
  EXPECT_EQ(first.status, RESPONSE_FILTER_NEED_MORE_DATA);
  Pass second = Filter(filter, "_STRING!", 4096);
  EXPECT_EQ(second.output, "1. This is the replaced string!!");
  EXPECT_EQ(second.status, RESPONSE_FILTER_DONE);
}

TEST(FindReplaceFilterTest, HeldBytesAreWrittenAtTheEndOfTheBody) {
  CefRefPtr<CefResponseFilter> filter = FilterFor("http://tests/response_filter");
  EXPECT_EQ(Filter(filter, "tail REPLACE_TH", 4096).status, RESPONSE_FILTER_NEED_MORE_DATA);
  Pass end = Filter(filter, "", 4096);
  EXPECT_EQ(end.output, "REPLACE_TH") << "a body ending inside a partial match is written whole";
  EXPECT_EQ(end.status, RESPONSE_FILTER_DONE);
}

TEST(FindReplaceFilterTest, OutputThatDoesNotFitComesFirstNextTime) {
  CefRefPtr<CefResponseFilter> filter = FilterFor("http://tests/response_filter");
  // The replacement is 31 bytes long. Ten fit here and ten in the next call, which leaves 11 to
  // come out ahead of the "ab" that was taken meanwhile.
  Pass small = Filter(filter, "REPLACE_THIS_STRING", 10);
  EXPECT_EQ(small.output, "1. This is");
  EXPECT_EQ(small.read, 19u) << "all input is always taken";
  EXPECT_EQ(small.status, RESPONSE_FILTER_NEED_MORE_DATA) << "it still holds 21 bytes";
  Pass next = Filter(filter, "ab", 10);
  EXPECT_EQ(next.output, " the repla");
  Pass rest = Filter(filter, "", 100);
  EXPECT_EQ(rest.output, "ced string!ab");
  EXPECT_EQ(rest.status, RESPONSE_FILTER_DONE);
  EXPECT_EQ(Filter(filter, "", 0).status, RESPONSE_FILTER_DONE);
}

TEST(PassThruFilterTest, OnlyTheFilterUrlSwitchAsksForIt) {
  EXPECT_FALSE(FilterFor("http://tests/other_tests.html")) << "no switch, no filter";
  EXPECT_FALSE(FilterFor("http://tests/response_filte"));
  const char* argv[] = {"tillora", "--filter-url=http://127.0.0.1:55239/"};
  // This changes the process-wide command line, so the checks that need the switch absent come
  // before it.
  CefCommandLine::GetGlobalCommandLine()->InitFromArgv(2, argv);
  EXPECT_FALSE(FilterFor("http://127.0.0.2:55239/index.html"));
  CefRefPtr<CefResponseFilter> filter = FilterFor("http://127.0.0.1:55239/index.html");
  ASSERT_TRUE(filter);
  // Unlike the replacing filter, this one keeps nothing back: the six bytes that did not fit stay
  // with the caller, and an empty call afterwards has nothing to write.
  Pass pass = Filter(filter, "0123456789", 4);
  EXPECT_EQ(pass.output, "0123");
  EXPECT_EQ(pass.read, 4u) << "only what was written counts as read";
  EXPECT_EQ(pass.status, RESPONSE_FILTER_DONE);
  EXPECT_EQ(Filter(filter, "", 4).output, "");

  const char* match_all[] = {"tillora", "--filter-url="};
  CefCommandLine::GetGlobalCommandLine()->InitFromArgv(2, match_all);
  EXPECT_TRUE(FilterFor("file:///anything")) << "an empty value matches every URL";
}

}  // namespace
