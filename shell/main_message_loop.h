// The main application's message loop on the main thread (the framework's UI
// thread), and the one way other threads hand work to it.
#pragma once

#include "include/base/cef_callback.h"
#include "include/cef_task.h"

namespace client {

class MainMessageLoop {
 public:
  // The process-wide loop; null before it is made and after it is deleted.
  // Safe to call from any thread.
  static MainMessageLoop* Get();

  virtual int Run() = 0;
  virtual void Quit() = 0;
  virtual void PostTask(scoped_refptr<CefTask> task) = 0;
  virtual bool RunsTasksOnCurrentThread() const = 0;
  virtual ~MainMessageLoop();

  void PostClosure(const base::Closure& closure);

 protected:
  MainMessageLoop();
  MainMessageLoop(const MainMessageLoop&) = delete;
  MainMessageLoop& operator=(const MainMessageLoop&) = delete;
};

}  // namespace client
