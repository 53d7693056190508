// A fixture whose test body runs on the framework's UI thread with the main
// message loop in place, so that page calls can hop to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "include/cef_app.h"
#include "shell/main_message_loop_std.h"

namespace test_support {

class MainThreadTest : public testing::Test {
 protected:
  void SetUp() override {
    static const char* argv[] = {"tillora"};
    ASSERT_TRUE(CefInitialize(CefMainArgs(1, const_cast<char**>(argv)), CefSettings(), nullptr, nullptr));
    loop_ = std::make_unique<client::MainMessageLoopStd>();
  }
  void TearDown() override {
    loop_.reset();
    CefShutdown();
  }

 private:
  std::unique_ptr<client::MainMessageLoopStd> loop_;
};

}  // namespace test_support
