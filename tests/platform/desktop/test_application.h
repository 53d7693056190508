// The one application object of the desktop's tests, whichever test makes it
// first: it records terminate: instead of stopping the loop.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/application.h"
#include "platform/runloop/run_loop.h"

namespace desktop_test {

class RecordingApplication : public platform::desktop::Application {
 public:
  std::vector<std::thread::id> terminations;
  void terminate(void*) override { terminations.push_back(std::this_thread::get_id()); }
};

inline RecordingApplication* TestApplication() {
  platform::RunLoop::Main()->BindToCurrentThread();
  return platform::desktop::Application::sharedApplicationOfClass<RecordingApplication>();
}

}  // namespace desktop_test
