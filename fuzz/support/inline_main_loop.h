// A main message loop whose thread is every thread: page calls that the
// services post run at once, on the fuzzer's one thread.
#pragma once

#include "shell/main_message_loop.h"

namespace fuzz_support {

class InlineMainLoop : public client::MainMessageLoop {
 public:
  int Run() override { return 0; }
  void Quit() override {}
  void PostTask(scoped_refptr<CefTask> task) override { task->Execute(); }
  bool RunsTasksOnCurrentThread() const override { return true; }
};

}  // namespace fuzz_support
