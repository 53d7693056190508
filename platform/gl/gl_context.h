// An OpenGL context drawing into one window of the desktop, double
// buffered with a depth buffer. Main thread.
#pragma once

#include <memory>

typedef struct _GdkScreen GdkScreen;
typedef struct _GdkVisual GdkVisual;
typedef struct _GdkWindow GdkWindow;

namespace platform::gl {

// The visual a window needs for a context of ours; null when the display
// has no OpenGL (or is not X).
GdkVisual* ChooseVisual(GdkScreen* screen);

class Context {
 public:
  // A context for `window`, made with ChooseVisual's visual; null when
  // OpenGL cannot draw there.
  static std::unique_ptr<Context> ForWindow(GdkWindow* window);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  void MakeCurrent();
  // Presents the back buffer.
  void FlushBuffer();
  static void ClearCurrent();

 private:
  struct Native;
  explicit Context(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace platform::gl
