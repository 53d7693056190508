#include "shell/main_message_loop_std.h"

#include "include/cef_app.h"

namespace client {

int MainMessageLoopStd::Run() {
  CefRunMessageLoop();
  return 0;
}

void MainMessageLoopStd::Quit() { CefQuitMessageLoop(); }

// After the framework has stopped, CefPostTask drops the task.
void MainMessageLoopStd::PostTask(scoped_refptr<CefTask> task) { CefPostTask(TID_UI, task); }

bool MainMessageLoopStd::RunsTasksOnCurrentThread() const { return CefCurrentlyOn(TID_UI); }

}  // namespace client
