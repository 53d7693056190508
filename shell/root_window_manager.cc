#include "shell/root_window_manager.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "include/cef_command_line.h"
#include "shell/client_switches.h"
#include "shell/main_context.h"
#include "shell/main_message_loop.h"
#include "shell/test_runner.h"

namespace client {
namespace {

bool OnMainThread() {
  MainMessageLoop* loop = MainMessageLoop::Get();
  return loop && loop->RunsTasksOnCurrentThread();
}

}  // namespace

RootWindowManager::RootWindowManager(bool quit_after_last_window) : quit_after_last_window_(quit_after_last_window) {
  if (CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine()) {
    request_context_per_browser_ = command_line->HasSwitch(switches::kRequestContextPerBrowser);
    request_context_shared_cache_ = command_line->HasSwitch(switches::kRequestContextSharedCache);
  }
}

RootWindowManager::~RootWindowManager() = default;

scoped_refptr<RootWindow> RootWindowManager::CreateRootWindow(const RootWindowConfig& config) {
  CefBrowserSettings settings;
  MainContext::Get()->PopulateBrowserSettings(&settings);
  scoped_refptr<RootWindow> root_window = RootWindow::Create(MainContext::Get()->UseViews());
  root_window->Init(this, config, settings);
  OnRootWindowCreated(root_window);
  return root_window;
}

scoped_refptr<RootWindow> RootWindowManager::CreateRootWindowAsPopup(bool with_controls, bool with_osr,
                                                                     const CefPopupFeatures& popup_features,
                                                                     CefWindowInfo& window_info,
                                                                     CefRefPtr<CefClient>& client,
                                                                     CefBrowserSettings& settings) {
  MainContext::Get()->PopulateBrowserSettings(&settings);
  scoped_refptr<RootWindow> root_window = RootWindow::Create(MainContext::Get()->UseViews());
  root_window->InitAsPopup(this, with_controls, with_osr, popup_features, window_info, client, settings);
  OnRootWindowCreated(root_window);
  return root_window;
}

scoped_refptr<RootWindow> RootWindowManager::GetWindowForBrowser(int browser_id) const {
  for (const auto& root_window : root_windows_) {
    CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
    if (browser && browser->GetIdentifier() == browser_id)
      return root_window;
  }
  return nullptr;
}

CefRefPtr<CefBrowser> RootWindowManager::GetActiveBrowser() const {
  std::lock_guard<std::mutex> lock(active_browser_lock_);
  return active_browser_;
}

void RootWindowManager::CloseAllWindows(bool force) {
  if (!OnMainThread()) {
    if (MainMessageLoop* loop = MainMessageLoop::Get())
      loop->PostClosure(base::Closure([this, force] { CloseAllWindows(force); }));
    return;
  }
  // A copy: closing may take root windows out of the set.
  const std::vector<scoped_refptr<RootWindow>> root_windows(root_windows_.begin(), root_windows_.end());
  for (const auto& root_window : root_windows)
    root_window->Close(force);
}

void RootWindowManager::OnRootWindowCreated(scoped_refptr<RootWindow> root_window) {
  if (!OnMainThread()) {
    if (MainMessageLoop* loop = MainMessageLoop::Get())
      loop->PostClosure(base::Closure([this, root_window] { OnRootWindowCreated(root_window); }));
    return;
  }
  root_windows_.insert(root_window);
  if (!root_window->WithExtension() && root_windows_.size() == 1)
    OnRootWindowActivated(root_window.get());
}

int64_t RootWindowManager::UniqueCacheTime() {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  last_cache_time_ = std::max(now, last_cache_time_ + 1);
  return last_cache_time_;
}

CefRefPtr<CefRequestContext> RootWindowManager::GetRequestContext(RootWindow*) {
  if (request_context_per_browser_) {
    CefRequestContextSettings settings;
    CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
    if (command_line && command_line->HasSwitch(switches::kCachePath)) {
      const std::string cache_path = command_line->GetSwitchValue(switches::kCachePath);
      settings.cache_path =
          request_context_shared_cache_ ? cache_path : cache_path + std::to_string(UniqueCacheTime());
    }
    return CefRequestContext::CreateContext(settings, nullptr);
  }
  if (!shared_request_context_)
    shared_request_context_ = CefRequestContext::CreateContext(CefRequestContext::GetGlobalContext(), nullptr);
  return shared_request_context_;
}

void RootWindowManager::OnTest(RootWindow* root_window, int test_id) {
  test_runner::RunTest(root_window->GetBrowser(), test_id);
}

void RootWindowManager::OnExit(RootWindow*) { CloseAllWindows(false); }

void RootWindowManager::OnRootWindowDestroyed(RootWindow* root_window) {
  auto it = std::find_if(root_windows_.begin(), root_windows_.end(),
                         [root_window](const auto& held) { return held.get() == root_window; });
  if (it == root_windows_.end())
    return;
  if (active_root_window_.get() == root_window) {
    active_root_window_ = nullptr;
    std::lock_guard<std::mutex> lock(active_browser_lock_);
    active_browser_ = nullptr;
  }
  // May delete the root window.
  root_windows_.erase(it);
  if (quit_after_last_window_ && root_windows_.empty() && MainMessageLoop::Get())
    MainMessageLoop::Get()->Quit();
}

void RootWindowManager::OnRootWindowActivated(RootWindow* root_window) {
  if (root_window->WithExtension() || active_root_window_.get() == root_window)
    return;
  active_root_window_ = root_window;
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  std::lock_guard<std::mutex> lock(active_browser_lock_);
  active_browser_ = browser;
}

void RootWindowManager::OnBrowserCreated(RootWindow* root_window, CefRefPtr<CefBrowser> browser) {
  if (active_root_window_.get() != root_window)
    return;
  std::lock_guard<std::mutex> lock(active_browser_lock_);
  active_browser_ = browser;
}

}  // namespace client
