/*
 * Checks what a MainContextImpl derives from its command line and how it behaves over its
 * lifetime. Each test builds a context from switches, then reads its getters or lets it fill CEF
 * settings structures. A context is reachable through MainContext::Get() while it lives, so the
 * tests keep only one alive at a time. The last test follows the window manager through a failed
 * start, a successful one and the shutdown.
 */
#include "shell/main_context_impl.h"

#include <gtest/gtest.h>

#include "tests/support/command_line.h"

#include <filesystem>

#include "include/test/cef_framework_testing.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using client::MainContext;
using client::MainContextImpl;

class MainContextTest : public testing::Test {
 protected:
  // Must stay declared before xdg_, which takes its value from this folder's path. Members are
  // destroyed in reverse order, so the environment override ends before the folder goes.
  test_support::TempDir support_;
  test_support::ScopedEnv xdg_{"XDG_DATA_HOME", support_.path()};
};

TEST_F(MainContextTest, Settings) {
  const cef_color_t white = 0xFFFFFFFF;
  // Colour names match in either case, and an unknown one such as purple falls back to white.
  // Transparent painting counts only together with off-screen rendering: then the browser
  // background stays 0 while the global one is still white. A frame rate that is not a number
  // leaves 0.
  const struct {
    std::vector<const char*> args;
    std::string main_url;
    cef_color_t background;
    cef_color_t settings_background;
    cef_color_t browser_background;  // 0: left untouched
    bool windowless;
    int external_pump;
    int frame_rate;
  } cases[] = {
      {{}, "https://www.bing.com/", white, white, white, false, 0, 0},
      {{"--url="}, "https://www.bing.com/", white, white, white, false, 0, 0},
      {{"--url=http://tests/other"}, "http://tests/other", white, white, white, false, 0, 0},
      {{"--background-color=RED"}, "https://www.bing.com/", 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, false, 0, 0},
      {{"--background-color=Black"}, "https://www.bing.com/", 0xFF000000, 0xFF000000, 0xFF000000, false, 0, 0},
      {{"--background-color=purple"}, "https://www.bing.com/", white, white, white, false, 0, 0},
      {{"--off-screen-rendering-enabled", "--transparent-painting-enabled"},
       "https://www.bing.com/", white, white, 0, true, 0, 0},
      {{"--transparent-painting-enabled"}, "https://www.bing.com/", white, white, white, false, 0, 0},
      {{"--external-message-pump"}, "https://www.bing.com/", white, white, white, false, 1, 0},
      {{"--off-screen-frame-rate=45"}, "https://www.bing.com/", white, white, white, false, 0, 45},
      {{"--off-screen-frame-rate=fast"}, "https://www.bing.com/", white, white, white, false, 0, 0},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const char* a : c.args)
      label += std::string(a) + " ";
    // Adds the row's switches to failure messages, since all rows share the same assertions.
    SCOPED_TRACE(label);
    // Lives for one row only. Its destruction clears the global pointer before the next row builds
    // its own context, and the check after the loop confirms that for the last one.
    MainContextImpl context(test_support::MakeCommandLine(c.args), true);
    EXPECT_EQ(MainContext::Get(), &context);
    EXPECT_EQ(context.GetMainURL(), c.main_url);
    EXPECT_EQ(context.GetBackgroundColor(), c.background);
    EXPECT_EQ(context.UseWindowlessRendering(), c.windowless);
    EXPECT_FALSE(context.UseViews());

    CefSettings settings;
    context.PopulateSettings(&settings);
    EXPECT_EQ(settings.background_color, c.settings_background);
    EXPECT_EQ(settings.external_message_pump, c.external_pump);
    EXPECT_EQ(settings.windowless_rendering_enabled, c.windowless ? 1 : 0);

    // CEF's wrapper zeroes the structure on construction, so a 0 afterwards shows that the context
    // did not set the field.
    CefBrowserSettings browser_settings;
    context.PopulateBrowserSettings(&browser_settings);
    EXPECT_EQ(browser_settings.background_color, c.browser_background);
    EXPECT_EQ(browser_settings.windowless_frame_rate, c.frame_rate);

    client::OsrRenderer::Settings osr_settings;
    context.PopulateOsrSettings(&osr_settings);
    EXPECT_EQ(osr_settings.background_color, c.browser_background);
  }
  EXPECT_EQ(MainContext::Get(), nullptr);
}

TEST_F(MainContextTest, FixedSettingsIgnoreTheCachePathSwitch) {
  MainContextImpl context(test_support::MakeCommandLine({"--cache-path=/elsewhere", "--show-update-rect"}), true);
  CefSettings settings;
  context.PopulateSettings(&settings);
  // The cache lies under the fixture's XDG_DATA_HOME, not at the /elsewhere given by the switch.
  EXPECT_EQ(settings.cache_path.ToString(), support_.Child("tillora/cache"));
  EXPECT_EQ(settings.locale.ToString(), "zh_CN");
  EXPECT_EQ(settings.log_severity, LOGSEVERITY_ERROR);
  EXPECT_EQ(settings.ignore_certificate_errors, 0);
  // Outside a bundle there is no Info.plist, so the version part is empty.
  EXPECT_EQ(settings.product_version.ToString(), "Tillora/");
  client::OsrRenderer::Settings osr_settings;
  context.PopulateOsrSettings(&osr_settings);
  EXPECT_TRUE(osr_settings.show_update_rect);
}

TEST_F(MainContextTest, PathsAndTheWidevineRegistration) {
  // Clears registrations recorded by earlier contexts, since the list is compared as a whole. It
  // has to come before the constructor, which is where the registration happens.
  cef_testing::ResetRecords();
  MainContextImpl context(test_support::MakeCommandLine({"--widevine-cdm-path=/opt/cdm"}), true);
  EXPECT_EQ(cef_testing::RegisteredWidevineCdms(), std::vector<std::string>{"/opt/cdm"});
  const std::string cwd = std::filesystem::current_path().string();
  // With a longer working directory the two path checks are skipped, not failed.
  if (cwd.size() < 254) {
    EXPECT_EQ(context.GetAppWorkingDirectory(), cwd + "/");
    EXPECT_EQ(context.GetConsoleLogPath(), cwd + "/console.log");
  }
  EXPECT_EQ(context.GetDownloadPath("file.pdf"), "");
}

TEST_F(MainContextTest, TheManagerExistsOnlyWhileTheFrameworkRuns) {
  MainContextImpl context(test_support::MakeCommandLine({}), true);
  EXPECT_EQ(context.GetRootWindowManager(), nullptr);
  // Affects the next Initialize only. The failed call must leave no manager behind, and the same
  // context must still be able to start on the second try.
  cef_testing::FailNextInitialize();
  EXPECT_FALSE(context.Initialize(CefMainArgs(), CefSettings(), nullptr, nullptr));
  EXPECT_EQ(context.GetRootWindowManager(), nullptr);
  ASSERT_TRUE(context.Initialize(CefMainArgs(), CefSettings(), nullptr, nullptr));
  EXPECT_NE(context.GetRootWindowManager(), nullptr);
  context.Shutdown();
  EXPECT_EQ(context.GetRootWindowManager(), nullptr);
}

}  // namespace
