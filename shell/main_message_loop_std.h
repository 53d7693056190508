#pragma once

#include "shell/main_message_loop.h"

namespace client {

// The framework runs its own message loop.
class MainMessageLoopStd : public MainMessageLoop {
 public:
  MainMessageLoopStd() = default;

  int Run() override;
  void Quit() override;
  void PostTask(scoped_refptr<CefTask> task) override;
  bool RunsTasksOnCurrentThread() const override;
};

}  // namespace client
