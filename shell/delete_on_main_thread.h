#pragma once

#include "include/base/cef_callback.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

namespace client {

// Deletes objects on the main thread, whichever thread drops the last
// reference. The main thread is the framework's UI thread; asking the
// framework rather than the main loop object stays safe while the process
// shuts down. Once the framework has stopped there is nowhere safe to delete
// them, and they are kept until the process ends.
struct DeleteOnMainThread {
  template <typename T>
  static void Destruct(const T* x) {
    if (CefCurrentlyOn(TID_UI))
      delete x;
    else
      CefPostTask(TID_UI, base::Closure([x] { Destruct(x); }));
  }
};

}  // namespace client
