// Browser views in windows of their own on the test's display, as a
// desktop shows them, so that real X input reaches the pages and GTK's own
// dialogs have a window to belong to. The engine's view hooks are set while
// an instance lives (file dialogs are left to `run_file_dialog`).
#pragma once

#include <functional>
#include <map>

#include "platform/framework/engine/view_hooks.h"

typedef struct _GtkWidget GtkWidget;

namespace test_support {

class ScreenViews {
 public:
  ScreenViews();
  ~ScreenViews();
  ScreenViews(const ScreenViews&) = delete;
  ScreenViews& operator=(const ScreenViews&) = delete;

  // A browser made with this shows in a window of its own.
  CefWindowInfo WindowInfo(int width = 640, int height = 480);
  // The window that shows the view, or null.
  GtkWidget* WindowOf(CefWindowHandle view) const;
  // Runs the main loop until the view's window has the keyboard focus.
  bool WaitForFocus(CefWindowHandle view) const;

  std::function<void(const cef_engine::FileDialogRequest&, std::function<void(const cef_engine::FileDialogAnswer&)>)>
      run_file_dialog;

 private:
  // Stands as the parent every browser is made in.
  int parent_ = 0;
  std::map<CefWindowHandle, GtkWidget*> windows_;
};

}  // namespace test_support
