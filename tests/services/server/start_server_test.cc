#include <gtest/gtest.h>

#include "services/server/MServer.h"
#include "shell/resource_util.h"
#include "tests/services/server/server_exchange.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kPort = 55239;

// The build puts the shipped web application beside this test, where the
// resource folder of an unbundled program is.
TEST(StartServerTest, ServesTheAppFolderOnTheApplicationsPort) {
  std::string resources;
  ASSERT_TRUE(client::GetResourceDir(resources));
  ASSERT_EQ(StartServer(10, kPort), kPort);

  const server_test::Response index = server_test::Exchange(kPort, "GET", "/index.html");
  EXPECT_EQ(index.status, 200);
  EXPECT_NE(index.head.find("Content-Type: text/html\r\n"), std::string::npos);
  EXPECT_EQ(index.body, test_support::ReadFile(resources + "/app/index.html"));
  EXPECT_EQ(server_test::Exchange(kPort, "GET", "/../Info.plist").status, 404);

  EXPECT_TRUE(StopServer());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(StopServer());
  testing::internal::GetCapturedStdout();
}

}  // namespace
