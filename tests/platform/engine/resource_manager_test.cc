/*
 * Checks in what order a resource manager asks its providers for a page, which URL they match, and
 * what happens when none answers. A test registers providers first, then loads a URL through a
 * client bound to the manager and compares the page's text with the name of the provider expected
 * to serve it. Logging providers also write each request to a log shared with the test, so those
 * that were asked but did not answer are visible too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "include/wrapper/cef_resource_manager.h"
#include "tests/support/engine_scope.h"
#include "tests/support/fixed_page_provider.h"
#include "tests/support/http_fixture.h"
#include "tests/support/managed_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using test_support::HtmlHandler;
using test_support::HttpFixture;
using test_support::MainFrameText;
using test_support::ManagedClient;
using test_support::TempDir;
using test_support::WriteFile;

// What the providers saw, in order: "<name> <url as matched> <request URL>".
struct Log {
  // Guards `lines`, since providers may be asked on another thread than the one the test reads
  // from.
  std::mutex mutex;
  std::vector<std::string> lines;
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(line);
  }
  // Returns a copy, so the caller compares it without holding the lock.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
};

// kDecline refuses by returning false; kPassOn accepts the request, then continues it without a
// handler. Both lead to the next provider. The last two serve a page, either within OnRequest or
// later.
enum class Answer { kDecline, kPage, kPassOn, kPageFromAnotherThread };

class LoggingProvider : public CefResourceManager::Provider {
 public:
  LoggingProvider(Log* log, std::string name, Answer answer) : log_(log), name_(std::move(name)), answer_(answer) {}

  // Logs before answering, so a provider that declines still leaves its line. The page's text is
  // the provider's name.
  bool OnRequest(scoped_refptr<CefResourceManager::Request> request) override {
    log_->Add(name_ + " " + request->url() + " " + request->request()->GetURL().ToString());
    const std::string page = "<p>" + name_ + "</p>";
    switch (answer_) {
      case Answer::kDecline:
        return false;
      case Answer::kPage:
        request->Continue(HtmlHandler(page));
        return true;
      case Answer::kPassOn:
        request->Continue(nullptr);
        return true;
      case Answer::kPageFromAnotherThread:
        // The lambda holds its own reference to the request and a copy of the page, because the
        // detached thread may outlive this call.
        std::thread([request, page] { request->Continue(HtmlHandler(page)); }).detach();
        return true;
    }
    return false;
  }

 private:
  // Not owned; the log belongs to the fixture.
  Log* const log_;
  const std::string name_;
  const Answer answer_;
};

class ResourceManagerTest : public testing::Test {
 protected:
  // Loads `url` and returns the main frame's text. The first call opens the browser and later ones
  // navigate it, so providers must be added before the load they should affect.
  std::string Load(const std::string& url) {
    if (client_->browser())
      client_->browser()->GetMainFrame()->LoadURL(url);
    else
      client_->Open(url);
    // The count is cumulative: a test's second Load waits for two loads in all, so the first one
    // cannot satisfy it.
    EXPECT_TRUE(client_->WaitForLoads(++loads_));
    return MainFrameText(client_->browser());
  }

  test_support::EngineScope engine_;
  CefRefPtr<CefResourceManager> manager_ = new CefResourceManager();
  CefRefPtr<ManagedClient> client_ = new ManagedClient(manager_);
  Log log_;
  size_t loads_ = 0;
};

TEST_F(ResourceManagerTest, ProvidersAreAskedByOrderThenByArrival) {
  // Added first but ordered last: the sequence is 0, 5, 5, 10, and "same-order" answers before
  // "late" is reached, so "late" is missing from the log.
  manager_->AddProvider(new LoggingProvider(&log_, "late", Answer::kPage), 10, "");
  manager_->AddProvider(new LoggingProvider(&log_, "declines", Answer::kDecline), 0, "");
  manager_->AddProvider(new LoggingProvider(&log_, "passes", Answer::kPassOn), 5, "");
  manager_->AddProvider(new LoggingProvider(&log_, "same-order", Answer::kPageFromAnotherThread), 5, "");
  EXPECT_EQ(Load("http://a.test/x"), "same-order");
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"declines http://a.test/x http://a.test/x",
                                                    "passes http://a.test/x http://a.test/x",
                                                    "same-order http://a.test/x http://a.test/x"}));
}

TEST_F(ResourceManagerTest, ProvidersMatchTheFilteredUrlWithoutQueryAndFragment) {
  // The suffix shows that the filter runs before the query is cut. "/other?a=b" becomes
  // "/other?a=b-filtered" and then "/other"; cutting first would leave "/other-filtered".
  manager_->SetUrlFilter([](const std::string& url) { return url + "-filtered"; });
  manager_->AddProvider(new LoggingProvider(&log_, "p", Answer::kPage), 0, "");
  Load("http://a.test/page?q=1#top");
  Load("http://a.test/other?a=b");
  // A fragment stays in the page; it never goes out with the request.
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"p http://a.test/page http://a.test/page?q=1",
                                                    "p http://a.test/other http://a.test/other?a=b"}));
}

TEST_F(ResourceManagerTest, UnansweredRequestsGoToTheNetwork) {
  HttpFixture http;
  http.Set("/net", {200, "text/html", "<p>network</p>"});
  manager_->AddProvider(new LoggingProvider(&log_, "declines", Answer::kDecline), 0, "");
  manager_->AddProvider(new LoggingProvider(&log_, "passes", Answer::kPassOn), 1, "");
  EXPECT_EQ(Load(http.Url("/net")), "network");
  // Both providers were asked before the request went out.
  EXPECT_EQ(log_.Lines().size(), 2u);
  EXPECT_EQ(client_->outcomes(), std::vector<int>{200});
}

TEST_F(ResourceManagerTest, DirectoryProvidersServeTheirFolderOnly) {
  TempDir dir;
  WriteFile(dir.Child("page.html"), "file");
  // The blank in the name is reached through "%20", so the path must be decoded before the file is
  // looked up.
  WriteFile(dir.Child("a b.html"), "blank");
  WriteFile(dir.Child("outside.html"), "outside");
  std::filesystem::create_directories(dir.Child("served/sub"));
  WriteFile(dir.Child("served/sub/deep.html"), "deep");
  // One prefix and folder are given without a trailing slash and the next with one; both forms
  // must work.
  manager_->AddDirectoryProvider("http://tests", dir.path(), 0, "");
  manager_->AddDirectoryProvider("http://served/", dir.Child("served") + "/", 0, "");
  // Ordered after both folders, so its name on the page means that neither of them served the URL.
  manager_->AddProvider(new LoggingProvider(&log_, "fallback", Answer::kPage), 1, "");

  EXPECT_EQ(Load("http://tests/page.html?x=1"), "file");
  EXPECT_EQ(Load("http://tests/a%20b.html"), "blank");
  EXPECT_EQ(Load("http://served/sub/deep.html"), "deep");
  // In turn: a missing file, two folders, two paths climbing to a file that does exist above the
  // served folder, and a host that merely begins with "tests".
  for (const char* refused : {"http://tests/missing.html", "http://tests/", "http://served/sub",
                              "http://served/../outside.html", "http://served/sub/%2E%2E/%2E%2E/outside.html",
                              "http://testsx/page.html"})
    EXPECT_EQ(Load(refused), "fallback") << refused;
}

}  // namespace
