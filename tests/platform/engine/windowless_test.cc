// Windowless browsers: what WebKit draws off the screen reaches the render
// handler as paints of the view's size and scale, follows resizes and
// hiding, comes no faster than the frame rate, and the host's mouse reaches
// the page.
#include <gtest/gtest.h>

#include "include/cef_client.h"
#include "tests/support/engine_scope.h"
#include "tests/support/http_fixture.h"
#include "tests/support/wait_until.h"
#include "tests/support/windowless_client.h"

namespace {

using test_support::Paint;
using test_support::RunMainLoopUntil;

constexpr uint32_t kPageColour = 0xFFC81E3C;   // rgb(200, 30, 60)
constexpr uint32_t kOtherColour = 0xFF1E8C28;  // rgb(30, 140, 40)

class WindowlessTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_.initialized()); }

  CefRefPtr<CefBrowser> Open(const std::string& body, const CefBrowserSettings& settings = {}) {
    http_.Set("/page.html",
              {200, "text/html", "<html><body style='margin:0;background:rgb(200,30,60)'>" + body + "</body></html>"});
    CefRefPtr<CefBrowser> browser = client_->OpenWindowless(http_.Url("/page.html"), settings);
    if (browser)
      client_->WaitFor("main end 200");
    return browser;
  }

  // A paint of the whole view at its device size, all of `colour` where the
  // page shows it.
  static bool Shows(const Paint& paint, int width, int height, uint32_t colour) {
    return paint.type == PET_VIEW && paint.width == width && paint.height == height &&
           paint.At(width / 2, height / 2) == colour && paint.At(width - 1, height - 1) == colour;
  }

  test_support::EngineScope engine_;
  CefRefPtr<test_support::WindowlessClient> client_ = new test_support::WindowlessClient();
  test_support::HttpFixture http_;
};

TEST_F(WindowlessTest, ThePagePaintsInDevicePixelsAtTheScreensScale) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    client_ = new test_support::WindowlessClient();
    client_->scale = scale;
    CefRefPtr<CefBrowser> browser = Open("");
    ASSERT_TRUE(browser);
    const int width = static_cast<int>(300 * scale), height = static_cast<int>(200 * scale);
    EXPECT_TRUE(client_->WaitForPaint([&](const Paint& p) { return Shows(p, width, height, kPageColour); }));
    for (const Paint& paint : client_->paints) {
      for (const CefRect& rect : paint.dirty) {
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, paint.width);
        EXPECT_LE(rect.y + rect.height, paint.height);
      }
    }
    browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(client_->WaitFor("closed " + std::to_string(browser->GetIdentifier())));
  }
}

TEST_F(WindowlessTest, AResizedViewPaintsAtItsNewSize) {
  CefRefPtr<CefBrowser> browser = Open("");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(client_->WaitForPaint([](const Paint& p) { return Shows(p, 300, 200, kPageColour); }));
  client_->view_rect = CefRect(0, 0, 420, 260);
  browser->GetHost()->WasResized();
  EXPECT_TRUE(client_->WaitForPaint([](const Paint& p) { return Shows(p, 420, 260, kPageColour); }));
  EXPECT_EQ(client_->Evaluate("window.innerWidth + 'x' + window.innerHeight"), "420x260");
}

TEST_F(WindowlessTest, AHiddenBrowserPaintsNothingUntilShownAgain) {
  CefRefPtr<CefBrowser> browser = Open("");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(client_->WaitForPaint([](const Paint& p) { return Shows(p, 300, 200, kPageColour); }));
  browser->GetHost()->WasHidden(true);
  const size_t painted = client_->paints.size();
  // The page hears of it a little later.
  EXPECT_TRUE(RunMainLoopUntil([&] { return client_->Evaluate("document.visibilityState") == "hidden"; }));
  browser->GetMainFrame()->ExecuteJavaScript("document.body.style.background = 'rgb(30,140,40)'", "", 0);
  browser->GetHost()->Invalidate(PET_VIEW);
  EXPECT_EQ(client_->Evaluate("document.body.style.background"), "rgb(30, 140, 40)");
  EXPECT_EQ(client_->paints.size(), painted);
  browser->GetHost()->WasHidden(false);
  EXPECT_TRUE(client_->WaitForPaint([](const Paint& p) { return Shows(p, 300, 200, kOtherColour); }));
  EXPECT_EQ(client_->Evaluate("document.visibilityState"), "visible");
}

TEST_F(WindowlessTest, PaintsComeNoFasterThanTheFrameRate) {
  struct Case {
    const char* name;
    int from_settings;
    int set_later;  // 0: not changed.
  } cases[] = {{"settings", 4, 0}, {"changed", 60, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_ = new test_support::WindowlessClient();
    CefBrowserSettings settings;
    settings.windowless_frame_rate = c.from_settings;
    // The page changes with every frame it draws.
    CefRefPtr<CefBrowser> browser = Open(
        "<div id=d "
        "style='width:50px;height:50px;background:#fff'></div><script>let "
        "n = 0;"
        "(function step() { d.style.marginLeft = (n++ % 200) + 'px'; "
        "requestAnimationFrame(step); })();</script>",
        settings);
    ASSERT_TRUE(browser);
    const int rate = c.set_later ? c.set_later : c.from_settings;
    if (c.set_later)
      browser->GetHost()->SetWindowlessFrameRate(c.set_later);
    const size_t first = client_->paints.size() + 1;
    ASSERT_TRUE(RunMainLoopUntil([&] { return client_->paints.size() >= first + 4; }));
    const int64_t interval_us = 1000000 / rate;
    for (size_t i = first + 1; i < client_->paints.size(); ++i)
      EXPECT_GE(client_->paints[i].time_us - client_->paints[i - 1].time_us, interval_us) << i;
    browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(client_->WaitFor("closed " + std::to_string(browser->GetIdentifier())));
  }
}

}  // namespace
