/*
 * Hosts each browser view in a GTK window of its own through hooks set in the engine: one wraps
 * the browser's widget in a window and records it, one takes the widget out and destroys the
 * window, one passes file dialogs on. The window pointer doubles as the view handle, so the later
 * lookups by handle rest on the map these hooks fill. The hooks capture the object itself, which
 * is why its destructor replaces them with empty ones.
 */
#include "tests/support/screen_views.h"

#include <gtk/gtk.h>

#include "tests/support/wait_until.h"

namespace test_support {

ScreenViews::ScreenViews() {
  cef_engine::ViewHooks hooks;
  hooks.create_view = [this](CefWindowHandle, const CefRect& bounds, bool hidden, void* widget) -> CefWindowHandle {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), bounds.width > 0 ? bounds.width : 640,
                                bounds.height > 0 ? bounds.height : 480);
    if (widget) {
      gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(widget));
      // As a desktop makes a new browser's view its window's first responder.
      gtk_widget_grab_focus(static_cast<GtkWidget*>(widget));
    }
    if (!hidden)
      gtk_widget_show(window);
    // Key and value are the same pointer; the value keeps the widget type, and the entry tells a
    // view still open from one already destroyed.
    windows_[window] = window;
    return window;
  };
  hooks.destroy_view = [this](CefWindowHandle view) {
    const auto it = windows_.find(view);
    if (it == windows_.end())
      return;
    GtkWidget* window = it->second;
    // Forgotten before it is destroyed, so a second call for the same handle stops at the check
    // above.
    windows_.erase(it);
    // The browser lets its own widget go.
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(window)))
      gtk_container_remove(GTK_CONTAINER(window), child);
    gtk_widget_destroy(window);
  };
  hooks.run_file_dialog = [this](const cef_engine::FileDialogRequest& request,
                                 std::function<void(const cef_engine::FileDialogAnswer&)> done) {
    if (run_file_dialog) {
      run_file_dialog(request, done);
      return;
    }
    // Without a handler the request still gets a default answer, so the caller is not left waiting
    // for `done`.
    done(cef_engine::FileDialogAnswer());
  };
  cef_engine::SetViewHooks(hooks);
}

ScreenViews::~ScreenViews() { cef_engine::SetViewHooks(cef_engine::ViewHooks()); }

CefWindowInfo ScreenViews::WindowInfo(int width, int height) {
  CefWindowInfo info;
  info.SetAsChild(&parent_, 0, 0, width, height);
  return info;
}

GtkWidget* ScreenViews::WindowOf(CefWindowHandle view) const {
  const auto it = windows_.find(view);
  return it == windows_.end() ? nullptr : it->second;
}

bool ScreenViews::WaitForFocus(CefWindowHandle view) const {
  GtkWidget* window = WindowOf(view);
  if (!window)
    return false;
  gtk_window_present(GTK_WINDOW(window));
  // Presenting only asks for the focus; the window turns active when the event arrives, which
  // needs the loop to run.
  return RunMainLoopUntil([window] { return gtk_window_is_active(GTK_WINDOW(window)) == TRUE; },
                          std::chrono::seconds(10));
}

}  // namespace test_support
