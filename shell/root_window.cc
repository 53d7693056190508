/*
 * Handles what root windows have in common: reference counting that hands the last release to the
 * main thread, the factory, and lookups by browser identifier or native window. The first lookup
 * goes through the manager, the second through the window's delegate.
 */
#include "shell/root_window.h"

#include "include/base/cef_logging.h"
#include "shell/main_context.h"
#include "shell/root_window_delegate.h"
#include "shell/root_window_mac.h"
#include "shell/root_window_manager.h"

namespace client {

RootWindowConfig::RootWindowConfig() : url(MainContext::Get()->GetMainURL()) {}

bool RootWindow::Release() const {
  if (!ref_count_.Release())
    return false;
  // The object may be gone once this returns, so neither this method nor a caller that gets true
  // may touch it.
  DeleteOnMainThread::Destruct(this);
  return true;
}

void RootWindow::OnExtensionsChanged(const ExtensionSet& extensions) {
  for (const auto& extension : extensions)
    delegate_->CreateExtensionWindow(extension, CefRect(), base::Closure(), WithWindowlessRendering());
}

scoped_refptr<RootWindow> RootWindow::Create(bool use_views) {
  if (use_views)
    LOG(FATAL) << "Views framework is not supported on this platform.";
  return new RootWindowMac();
}

// Null before the main context and its manager exist and after they are gone.
scoped_refptr<RootWindow> RootWindow::GetForBrowser(int browser_id) {
  MainContext* context = MainContext::Get();
  RootWindowManager* manager = context ? context->GetRootWindowManager() : nullptr;
  return manager ? manager->GetWindowForBrowser(browser_id) : nullptr;
}

scoped_refptr<RootWindow> RootWindow::GetForNSWindow(platform::desktop::Window* window) {
  // The cast also gives null for a delegate of another class.
  auto* delegate = window ? dynamic_cast<RootWindowDelegate*>(window->delegate()) : nullptr;
  return delegate ? delegate->root_window() : nullptr;
}

}  // namespace client
