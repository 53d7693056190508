// The test tooling run from a folder without its resources.
#include <gtest/gtest.h>

#include "tests/shell/tooling/tooling_fixture.h"

namespace {

using tooling_test::ToolingTest;

TEST_F(ToolingTest, WithoutALogoTheClientSchemeFailsIt) {
  client::test_runner::RegisterSchemeHandlers();
  Load("client://tests/logo.png");
  EXPECT_EQ(LastOutcome(), ERR_ABORTED);
  Load("client://tests/handler.html");
  EXPECT_EQ(LastOutcome(), 200);
}

}  // namespace
