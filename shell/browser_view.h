// The native view of a windowed browser, as the client handler sees it.
#pragma once

#include "include/internal/cef_window_info.h"

namespace client {

void SetBrowserViewHidden(CefWindowHandle view, bool hidden);
// A missing view counts as shown.
bool IsBrowserViewHidden(CefWindowHandle view);
// Ends the start-up animation when the view stands in the main window.
void StopStartupAnimation(CefWindowHandle view);

}  // namespace client
