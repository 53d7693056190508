#pragma once

namespace platform::desktop {

class Window;

// What a window tells its delegate, on the main thread. Every call does
// nothing by default.
class WindowDelegate {
 public:
  // Asked before the window closes through performClose(); false keeps it.
  virtual bool windowShouldClose(Window* window) {
    (void)window;
    return true;
  }
  virtual void windowWillClose(Window* window) { (void)window; }
  virtual void windowDidBecomeKey(Window* window) { (void)window; }
  virtual void windowDidResignKey(Window* window) { (void)window; }
  virtual void windowDidMiniaturize(Window* window) { (void)window; }
  virtual void windowDidDeminiaturize(Window* window) { (void)window; }

 protected:
  virtual ~WindowDelegate() = default;
};

}  // namespace platform::desktop
