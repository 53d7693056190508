// A renderer in this process with a recording application and one browser,
// driven through its socket.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/framework/ipc/protocol.h"
#include "tests/platform/renderer/recording_render_app.h"
#include "tests/support/renderer_peer.h"

namespace test_support {

class RendererTest : public testing::Test {
 protected:
  static constexpr int kBrowser = 1;
  // Low halves at or above 2^31, as the engine hands them out.
  static constexpr int64_t kMainFrame = 0x180000001;
  static constexpr int64_t kChildFrame = 0x180000002;
  static constexpr char kUrl[] = "http://127.0.0.1:55239/app/index.html";

  void SetUp() override {
    app_ = new RecordingRenderApp();
    peer_ = RendererPeer::StartInProcess(app_);
    peer_->Init();
    peer_->CreateBrowser(kBrowser);
  }

  // Commits a main-frame document and waits until its scripts have run.
  void Load(const std::string& html, const std::string& url = kUrl) {
    const size_t loaded = peer_->Received(ipc::kDocumentLoaded).size();
    peer_->Commit(kBrowser, kMainFrame, 0, url, html);
    ASSERT_TRUE(peer_->WaitForCount(ipc::kDocumentLoaded, loaded + 1));
  }

  std::string Console(const std::string& prefix) {
    return peer_->WaitForConsole([&](const std::string& text) { return text.compare(0, prefix.size(), prefix) == 0; })
        .value_or("<none>");
  }

  CefRefPtr<RecordingRenderApp> app_;
  std::unique_ptr<RendererPeer> peer_;
};

}  // namespace test_support
