// The application's main context with the framework running under it, as
// the application starts it: the settings of its switches, its data folder
// in a temporary XDG_DATA_HOME, the root-window manager and the main loop,
// with the helper in every web process. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/main_context_impl.h"
#include "shell/main_message_loop_std.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace shell_test {

class ApplicationContext {
 public:
  // `switches` go on the command line ("--name=value").
  explicit ApplicationContext(const std::vector<std::string>& switches = {});
  // Closes every root window, then shuts the framework down.
  ~ApplicationContext();
  ApplicationContext(const ApplicationContext&) = delete;
  ApplicationContext& operator=(const ApplicationContext&) = delete;

  bool initialized() const { return initialized_; }
  client::RootWindowManager* manager() const { return context_->GetRootWindowManager(); }
  const test_support::TempDir& data() const { return data_; }

 private:
  test_support::TempDir data_;
  test_support::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path()};
  client::MainMessageLoopStd loop_;
  std::unique_ptr<client::MainContextImpl> context_;
  bool initialized_ = false;
};

}  // namespace shell_test
