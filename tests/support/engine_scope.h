// The framework running on the calling thread (which becomes its UI thread)
// with WebKit under it and a helper module in every web process, for tests
// that drive real browsers.
#pragma once

#include <string>
#include <vector>

#include "include/cef_app.h"

namespace test_support {

// The built helper, as the bundle ships it.
extern const char kHelperModule[];

class EngineScope {
 public:
  // `switches` go on the process command line ("--name=value"); `helper` is
  // the module WebKit loads into its web processes.
  explicit EngineScope(std::vector<const char*> switches = {}, CefRefPtr<CefApp> application = nullptr,
                       const std::string& helper = kHelperModule);
  ~EngineScope();
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

}  // namespace test_support
