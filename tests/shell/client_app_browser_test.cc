/*
 * Checks what the browser process's application object does to a command line and to the framework
 * at start-up. The first tests call its functions directly on made-up command lines and read back
 * the result. The fixture's tests pass the object to CefInitialize instead and then read what the
 * framework recorded: custom schemes, crash keys and revocation lists. Whatever start-up acts on,
 * such as crash reporting being enabled, has to be set after SetUp and before Initialize.
 */
#include "shell/client_app_browser.h"

#include <gtest/gtest.h>

#include "tests/support/command_line.h"

#include "include/test/cef_framework_testing.h"

namespace {

using client::ClientApp;
using client::ClientAppBrowser;

std::vector<std::string> AppendedSwitches(std::vector<const char*> args) {
  CefRefPtr<CefCommandLine> command_line = test_support::MakeCommandLine(args);
  CefRefPtr<ClientAppBrowser> app = new ClientAppBrowser();
  app->OnBeforeCommandLineProcessing(CefString(), command_line);
  std::vector<CefString> argv;
  command_line->GetArgv(argv);
  // Skips the program name and the given arguments: with one argument, the appended switches begin
  // at index 2. This relies on the hook adding at the end and leaving the given ones in place.
  return std::vector<std::string>(argv.begin() + 1 + static_cast<std::ptrdiff_t>(args.size()), argv.end());
}

// No switch at all means the browser process, whereas a bare `--type` is present with an empty
// value and counts as OtherProcess.
TEST(ClientAppTest, ProcessTypeFollowsTheTypeSwitch) {
  EXPECT_EQ(ClientApp::GetProcessType(test_support::MakeCommandLine({})), ClientApp::BrowserProcess);
  EXPECT_EQ(ClientApp::GetProcessType(test_support::MakeCommandLine({"--type=renderer"})), ClientApp::RendererProcess);
  EXPECT_EQ(ClientApp::GetProcessType(test_support::MakeCommandLine({"--type=gpu-process"})), ClientApp::OtherProcess);
  EXPECT_EQ(ClientApp::GetProcessType(test_support::MakeCommandLine({"--type"})), ClientApp::OtherProcess);
}

// The lists are compared in order. The shader cache switch is left out when it or `--cache-path`
// is given. Off-screen rendering adds `--disable-surfaces` unless extensions or the PDF extension
// are disabled, and the two GPU switches unless `--enable-gpu` is given.
TEST(ClientAppBrowserTest, AppendedSwitchesInOrder) {
  const std::vector<std::string> always = {"no-proxy-server", "enable-media-stream", "disable-web-security"};
  // Puts the three unconditional switches behind those that depend on the case, which is the order
  // the hook adds them in.
  auto with = [&](std::vector<std::string> first) {
    for (const auto& s : always)
      first.push_back("--" + s);
    return first;
  };
  const struct {
    std::vector<const char*> args;
    std::vector<std::string> appended;
  } cases[] = {
      {{}, with({"--disable-gpu-shader-disk-cache"})},
      {{"--cache-path=/x"}, with({})},
      {{"--disable-gpu-shader-disk-cache"}, with({})},
      {{"--off-screen-rendering-enabled"},
       with({"--disable-surfaces", "--disable-gpu", "--disable-gpu-compositing", "--disable-gpu-shader-disk-cache"})},
      {{"--off-screen-rendering-enabled", "--enable-gpu"},
       with({"--disable-surfaces", "--disable-gpu-shader-disk-cache"})},
      {{"--off-screen-rendering-enabled", "--disable-extensions"},
       with({"--disable-gpu", "--disable-gpu-compositing", "--disable-gpu-shader-disk-cache"})},
      {{"--off-screen-rendering-enabled", "--disable-pdf-extension", "--enable-gpu"},
       with({"--disable-gpu-shader-disk-cache"})},
      {{"--use-views"}, with({"--top-chrome-md=non-material", "--disable-gpu-shader-disk-cache"})},
      {{"--use-views", "--top-chrome-md=material"}, with({"--disable-gpu-shader-disk-cache"})},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const char* a : c.args)
      label += std::string(a) + " ";
    EXPECT_EQ(AppendedSwitches(c.args), c.appended) << label;
  }
}

TEST(ClientAppBrowserTest, SubProcessCommandLinesAreLeftAlone) {
  CefRefPtr<CefCommandLine> command_line = test_support::MakeCommandLine({"--type=renderer"});
  CefRefPtr<ClientAppBrowser> app = new ClientAppBrowser();
  // A process type that is not empty names a sub-process; the empty string in AppendedSwitches
  // stands for the browser process.
  app->OnBeforeCommandLineProcessing("renderer", command_line);
  std::vector<CefString> argv;
  command_line->GetArgv(argv);
  // The program name and `--type=renderer`, with nothing appended.
  EXPECT_EQ(argv.size(), 2u);
}

class ClientAppBrowserFrameworkTest : public testing::Test {
 protected:
  // The framework's records outlast a single test, so they are cleared before each one.
  void SetUp() override { cef_testing::ResetRecords(); }
  // Ends the framework so that the next test can initialise it again.
  void TearDown() override { CefShutdown(); }

  void Initialize(std::vector<const char*> args) {
    args.insert(args.begin(), "tillora");
    CefRefPtr<ClientAppBrowser> app = new ClientAppBrowser();
    // A failed assertion here leaves this helper but not the test that called it.
    ASSERT_TRUE(CefInitialize(CefMainArgs(static_cast<int>(args.size()), const_cast<char**>(args.data())),
                              CefSettings(), app, nullptr));
  }
};

TEST_F(ClientAppBrowserFrameworkTest, RegistersTheClientSchemeOnly) {
  Initialize({});
  const auto schemes = cef_testing::RegisteredCustomSchemes();
  ASSERT_EQ(schemes.size(), 1u);
  EXPECT_EQ(schemes[0].name, "client");
  EXPECT_TRUE(schemes[0].is_standard);
  EXPECT_FALSE(schemes[0].is_local);
  EXPECT_FALSE(schemes[0].is_display_isolated);
  EXPECT_FALSE(schemes[0].is_secure);
  EXPECT_TRUE(schemes[0].is_cors_enabled);
  EXPECT_FALSE(schemes[0].is_csp_bypassing);
  EXPECT_TRUE(cef_testing::CookieSupportedSchemes().empty());
}

TEST_F(ClientAppBrowserFrameworkTest, ContextInitialisationSetsCrashKeysAndLoadsRevocationLists) {
  cef_testing::SetCrashReportingEnabled(true);
  Initialize({"--crl-sets-path=/etc/tillora/crl"});
  using Keys = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(cef_testing::CrashKeys(),
            (Keys{{"testkey1", "value1_browser"}, {"testkey2", "value2_browser"}, {"testkey3", "value3_browser"}}));
  EXPECT_EQ(cef_testing::LoadedCRLSetsFiles(), std::vector<std::string>{"/etc/tillora/crl"});
  // This switch was not among the arguments, so the hook also ran on the command line the
  // framework itself uses.
  EXPECT_TRUE(CefCommandLine::GetGlobalCommandLine()->HasSwitch("disable-web-security"));
}

TEST_F(ClientAppBrowserFrameworkTest, NoCrashKeysWithoutCrashReportingAndNoEmptyRevocationList) {
  // The switch is present with an empty value, which must not be taken for a file to load.
  Initialize({"--crl-sets-path="});
  EXPECT_TRUE(cef_testing::CrashKeys().empty());
  EXPECT_TRUE(cef_testing::LoadedCRLSetsFiles().empty());
}

}  // namespace
