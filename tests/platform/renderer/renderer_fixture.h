// Real browsers whose web processes load the renderer tests' module (see
// test_render_app.h), with the pages a test serves under http://tests/.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/engine_scope.h"
#include "tests/support/recording_client.h"

namespace renderer_test {

class RendererTest : public testing::Test {
 protected:
  RendererTest();
  void SetUp() override;

  // Any thread. `html` is the page at `url` from now on.
  void Serve(const std::string& url, const std::string& html);
  // A browser on `url`, once its first load has ended.
  CefRefPtr<CefBrowser> Open(const std::string& url);
  // The main frame of the first browser on `url`, once its load has ended.
  void Load(const std::string& url);

  // What the renderer reported so far, in order.
  std::vector<std::string> RendererEvents() const;
  bool WaitForRendererEvent(const std::string& text);
  // Runs the check `name` in the first browser's renderer; each of its
  // failures fails this test.
  void RunInRenderer(const std::string& name);

  test_support::EngineScope engine_;
  CefRefPtr<test_support::RecordingClient> client_ = new test_support::RecordingClient();

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> pages_;
};

}  // namespace renderer_test
