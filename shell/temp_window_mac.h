// The hidden 1 x 1 window that parents popup browsers until their own window
// exists. There is one, owned by the root-window manager.
#pragma once

#include "platform/desktop/window.h"

namespace client {

class TempWindowMac {
 public:
  TempWindowMac();
  // Closes the window.
  ~TempWindowMac();
  TempWindowMac(const TempWindowMac&) = delete;
  TempWindowMac& operator=(const TempWindowMac&) = delete;

  // The window's content view; null while there is no such window.
  static platform::desktop::View* GetWindowHandle();

 private:
  CefRefPtr<platform::desktop::Window> window_;
};

}  // namespace client
