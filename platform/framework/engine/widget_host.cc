/*
 * Finds a place for a widget and later takes it away. HostWidget tries the desktop's hook first
 * and falls back to an offscreen GTK window; the WidgetHost it returns records what EndWidgetHost
 * must undo.
 */
#include "platform/framework/engine/widget_host.h"

#include <gtk/gtk.h>

#include "platform/framework/engine/view_hooks.h"

namespace cef_engine {
namespace {

// The size of a widget that no view of the desktop holds.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

}  // namespace

WidgetHost HostWidget(const CefWindowInfo& window_info, GtkWidget* widget) {
  WidgetHost host;
  const ViewHooks& hooks = GetViewHooks();
  if (!window_info.windowless_rendering_enabled && window_info.parent_view && hooks.create_view) {
    host.view = hooks.create_view(window_info.parent_view,
                                  CefRect(window_info.x, window_info.y, window_info.width, window_info.height),
                                  window_info.hidden != 0, widget);
  }
  // Tests the widget's parent rather than host.view, so a widget that already sits in a container
  // is never added to a second one.
  if (!gtk_widget_get_parent(widget)) {
    host.own_window = gtk_offscreen_window_new();
    // Each side falls back separately: a width of 0 with a height of 400 gives 800 by 400.
    gtk_window_set_default_size(GTK_WINDOW(host.own_window), window_info.width > 0 ? window_info.width : kDefaultWidth,
                                window_info.height > 0 ? window_info.height : kDefaultHeight);
    gtk_container_add(GTK_CONTAINER(host.own_window), widget);
    gtk_widget_show(host.own_window);
  }
  return host;
}

void EndWidgetHost(WidgetHost& host) {
  if (host.view && GetViewHooks().destroy_view)
    GetViewHooks().destroy_view(host.view);
  if (host.own_window)
    gtk_widget_destroy(host.own_window);
  // Clearing both handles makes a second call do nothing.
  host = WidgetHost();
}

}  // namespace cef_engine
