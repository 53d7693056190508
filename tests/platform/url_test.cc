#include <gtest/gtest.h>

#include "platform/text/url.h"

namespace {

TEST(UrlTest, OriginsAreSchemeHostAndNonDefaultPort) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:55239/index.html", "http://127.0.0.1:55239"},
      {"HTTP://Tests/a?b#c", "http://tests"},
      {"http://tests:80/", "http://tests"},
      {"https://tests:443", "https://tests"},
      {"http://tests:8080/", "http://tests:8080"},
      {"http://user:pw@tests/", "http://tests"},
      {"http://127.0.0.1:55239@evil.example/", "http://evil.example"},
      {"http://tests.evil.example/", "http://tests.evil.example"},
      {"http://tests\\@evil.example/", "http://tests"},
      {"http://127.0.0.1:55239.evil.example/", ""},
      {"http://127.0.0.1:99999/", ""},
      {"http://[::1]:8080/x", "http://[::1]:8080"},
      {"file:///tmp/index.html", ""},
      {"about:blank", ""},
      {"data:text/html,<p>", ""},
      {"index.html", ""},
      {"", ""},
  };
  for (const auto& [url, origin] : cases)
    EXPECT_EQ(platform::url::Origin(url), origin) << url;
}

TEST(UrlTest, ReferencesResolveAgainstTheDocument) {
  const char base[] = "http://127.0.0.1:55239/app/pages/index.html?q=1#top";
  const std::pair<const char*, const char*> cases[] = {
      {"next.html", "http://127.0.0.1:55239/app/pages/next.html"},
      {"../lib/a.js?v=2", "http://127.0.0.1:55239/app/lib/a.js?v=2"},
      {"./../../../../x", "http://127.0.0.1:55239/x"},
      {"/root.js", "http://127.0.0.1:55239/root.js"},
      {"//tests/other", "http://tests/other"},
      {"?p=2", "http://127.0.0.1:55239/app/pages/index.html?p=2"},
      {"#frag", "http://127.0.0.1:55239/app/pages/index.html?q=1#frag"},
      {"", "http://127.0.0.1:55239/app/pages/index.html?q=1"},
      {"https://elsewhere/x", "https://elsewhere/x"},
      {"sub/", "http://127.0.0.1:55239/app/pages/sub/"},
  };
  for (const auto& [reference, resolved] : cases)
    EXPECT_EQ(platform::url::Resolve(base, reference), resolved) << reference;
  EXPECT_EQ(platform::url::Resolve("http://tests", "a.js"), "http://tests/a.js");
}

TEST(UrlTest, TheSchemeOfAText) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTP://example.com/", "http"}, {"mailto:a@b", "mailto"}, {"localhost:8080", "localhost"},
      {"example.com/a:b", ""},        {"127.0.0.1:80/x", ""},    {"", ""},
      {"-x:y", ""},
  };
  for (const auto& [text, scheme] : cases)
    EXPECT_EQ(platform::url::Scheme(text), scheme) << text;
}

}  // namespace
