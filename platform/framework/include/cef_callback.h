#pragma once

#include "include/base/cef_ref_counted.h"

// Continues or cancels an asynchronous operation.
class CefCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue() = 0;
  virtual void Cancel() = 0;
};

class CefCompletionCallback;
