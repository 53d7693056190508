/*
 * Lets callers work on a browser's native view through its handle, with a null handle accepted by
 * each function.
 */
#include "shell/browser_view.h"

#include "platform/desktop/view.h"
#include "platform/desktop/window.h"
#include "shell/no_title_window.h"

namespace client {
namespace {

platform::desktop::View* ViewOf(CefWindowHandle view) { return static_cast<platform::desktop::View*>(view); }

}  // namespace

void SetBrowserViewHidden(CefWindowHandle view, bool hidden) {
  if (view)
    ViewOf(view)->setHidden(hidden);
}

bool IsBrowserViewHidden(CefWindowHandle view) { return view && ViewOf(view)->isHidden(); }

void StopStartupAnimation(CefWindowHandle view) {
  platform::desktop::Window* window = view ? ViewOf(view)->window() : nullptr;
  // static_cast checks nothing at run time, so the class name has to prove the type first. A
  // window without the start-up timer is passed over.
  if (window && window->className() == "NoTitleWindow")
    static_cast<NoTitleWindow*>(window)->CloseTimer();
}

}  // namespace client
