// The framework running on the calling thread (which becomes its UI thread)
// with an in-process scripted renderer, for tests that drive real browsers
// of the engine.
#pragma once

#include <vector>

#include "tests/platform/engine/scripted_renderer.h"

namespace test_support {

class EngineScope {
 public:
  // `switches` go on the process command line ("--name=value").
  explicit EngineScope(std::vector<const char*> switches = {});
  ~EngineScope();
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

  bool initialized() const { return initialized_; }
  engine_test::ScriptedRenderer& renderer() { return renderer_; }

 private:
  engine_test::ScriptedRenderer renderer_;
  bool initialized_ = false;
};

}  // namespace test_support
