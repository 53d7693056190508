// The test tooling run from a folder without its resources.
#include <gtest/gtest.h>

#include "shell/extension_util.h"
#include "tests/shell/tooling/tooling_fixture.h"
#include "tests/support/extension_recorder.h"
#include "tests/support/wait_until.h"

namespace {

using tooling_test::ToolingTest;

TEST_F(ToolingTest, WithoutALogoTheClientSchemeFailsIt) {
  client::test_runner::RegisterSchemeHandlers();
  Load("client://tests/logo.png");
  EXPECT_EQ(LastOutcome(), ERR_ABORTED);
  // The same scheme answers for a page that needs no logo, so the failure above belongs to the
  // picture and not to the registration. LastOutcome() gives 0 when nothing was recorded, which
  // matches neither expectation.
  Load("client://tests/handler.html");
  EXPECT_EQ(LastOutcome(), 200);
}

TEST_F(ToolingTest, AnInternalExtensionWithoutItsManifestIsLoggedAndLeftToTheFramework) {
  CefRefPtr<test_support::ExtensionRecorder> recorder = new test_support::ExtensionRecorder();
  testing::internal::CaptureStderr();
  client::extension_util::LoadExtension(CefRequestContext::GetGlobalContext(), "set_page_color", recorder);
  const bool done = test_support::RunMainLoopUntil([&] { return recorder->done(); });
  // The capture ends before the assertion on done: a failed ASSERT_TRUE returns from the test at
  // once and would leave stderr captured.
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(done);
  EXPECT_NE(log.find("Failed to load manifest from extensions/set_page_color/manifest.json"), std::string::npos)
      << log;
  EXPECT_EQ(recorder->failed, ERR_FILE_NOT_FOUND) << "the framework found no manifest in the folder either";
}

}  // namespace
