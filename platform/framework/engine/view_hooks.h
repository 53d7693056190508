// How the engine gets a native view for each windowed browser. The desktop
// layer installs the hooks; without them browsers have no view.
#pragma once

#include <functional>

#include "include/internal/cef_types.h"
#include "include/internal/cef_window_info.h"

namespace cef_engine {

struct ViewHooks {
  // A new child view of `parent` covering `bounds` (parent coordinates).
  std::function<CefWindowHandle(CefWindowHandle parent, const CefRect& bounds, bool hidden)> create_view;
  std::function<void(CefWindowHandle view)> destroy_view;
};

void SetViewHooks(ViewHooks hooks);
const ViewHooks& GetViewHooks();

}  // namespace cef_engine
