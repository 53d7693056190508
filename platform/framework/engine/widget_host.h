// Where the engine shows a widget of WebKit's: in a new child view of the
// desktop's, made by the view hooks for the window info's parent, or, when
// no view of the desktop takes it, in a window of the engine's own off the
// screen, so that pages still load, run and paint. UI thread.
#pragma once

#include "include/internal/cef_window_info.h"

typedef struct _GtkWidget GtkWidget;

namespace cef_engine {

struct WidgetHost {
  CefWindowHandle view = nullptr;  // The desktop's view, or null.
  GtkWidget* own_window = nullptr;
};

WidgetHost HostWidget(const CefWindowInfo& window_info, GtkWidget* widget);
// Takes the widget's place away (the widget may go with it).
void EndWidgetHost(WidgetHost& host);

}  // namespace cef_engine
