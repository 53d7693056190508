/*
 * Root windows are made in two steps, initialisation with the manager as delegate and then
 * registration in a set that holds references, and they leave the set when they report their
 * destruction. The active window is main-thread state, while its browser is kept separately under
 * a lock so that other threads can read it. Request contexts are created with a handler that loads
 * the extensions named on the command line. A loaded extension comes back through AddExtension,
 * which announces it to the ordinary windows, and these may then ask for a window for it.
 */
#include "shell/root_window_manager.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "include/base/cef_logging.h"
#include "include/cef_command_line.h"
#include "shell/client_switches.h"
#include "shell/extension_util.h"
#include "shell/main_context.h"
#include "shell/main_message_loop.h"
#include "shell/test_runner.h"

namespace client {
namespace {

// Also false when there is no main loop, so callers look the loop up again before posting; without
// one their call is dropped.
bool OnMainThread() {
  MainMessageLoop* loop = MainMessageLoop::Get();
  return loop && loop->RunsTasksOnCurrentThread();
}

RootWindowManager* Manager() { return MainContext::Get() ? MainContext::Get()->GetRootWindowManager() : nullptr; }

// Loads the extensions the command line names into each context, reports
// them to the manager, and answers for the active browser.
class ClientRequestContextHandler : public CefRequestContextHandler, public CefExtensionHandler {
 public:
  // The framework tells of no context's readiness: the manager calls this
  // once the context exists.
  void OnRequestContextInitialized(CefRefPtr<CefRequestContext> request_context) {
    CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
    if (!command_line || !command_line->HasSwitch(switches::kLoadExtension))
      return;
    // The two switches exclude each other: the context stays in use, but no extension is loaded
    // into it.
    if (command_line->HasSwitch(switches::kRequestContextPerBrowser)) {
      LOG(ERROR) << "Cannot mix --load-extension and --request-context-per-browser";
      return;
    }
    // The value is a list separated by semicolons: "a;;b" loads a and then b, as the empty piece
    // is skipped. A path therefore cannot contain a semicolon.
    std::stringstream paths(command_line->GetSwitchValue(switches::kLoadExtension).ToString());
    std::string path;
    while (std::getline(paths, path, ';')) {
      if (!path.empty())
        extension_util::LoadExtension(request_context, path, this);
    }
  }

  // Needs no thread check, because AddExtension moves itself to the main thread. Without a manager
  // the extension is dropped.
  void OnExtensionLoaded(CefRefPtr<CefExtension> extension) override {
    if (RootWindowManager* manager = Manager())
      manager->AddExtension(extension);
  }

  CefRefPtr<CefBrowser> GetActiveBrowser(CefRefPtr<CefExtension>, CefRefPtr<CefBrowser> browser,
                                         bool) override {
    RootWindowManager* manager = Manager();
    CefRefPtr<CefBrowser> active = manager ? manager->GetActiveBrowser() : nullptr;
    if (!active) {
      // The browser passed in serves only to name the extension in the warning; the answer itself
      // comes from the manager.
      CefRefPtr<CefExtension> shown = browser ? browser->GetHost()->GetExtension() : nullptr;
      LOG(WARNING) << "No active browser available for extension "
                   << (shown ? shown->GetIdentifier().ToString() : std::string());
    }
    return active;
  }

 private:
  IMPLEMENT_REFCOUNTING(ClientRequestContextHandler);
};

// Compares identifiers, so two objects for the same extension count as equal. Neither may be null.
bool SameExtension(const CefRefPtr<CefExtension>& a, const CefRefPtr<CefExtension>& b) {
  return a->GetIdentifier() == b->GetIdentifier();
}

}  // namespace

RootWindowManager::RootWindowManager(bool quit_after_last_window) : quit_after_last_window_(quit_after_last_window) {
  if (CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine()) {
    request_context_per_browser_ = command_line->HasSwitch(switches::kRequestContextPerBrowser);
    // Has an effect only together with a context per browser and a cache path; see
    // GetRequestContext.
    request_context_shared_cache_ = command_line->HasSwitch(switches::kRequestContextSharedCache);
  }
}

RootWindowManager::~RootWindowManager() = default;

scoped_refptr<RootWindow> RootWindowManager::CreateRootWindow(const RootWindowConfig& config) {
  CefBrowserSettings settings;
  MainContext::Get()->PopulateBrowserSettings(&settings);
  scoped_refptr<RootWindow> root_window = RootWindow::Create(MainContext::Get()->UseViews());
  // Initialisation comes before registration, which asks the window whether it shows an extension
  // and hands it the kept extensions.
  root_window->Init(this, config, settings);
  OnRootWindowCreated(root_window);
  return root_window;
}

scoped_refptr<RootWindow> RootWindowManager::CreateRootWindowAsPopup(bool with_controls, bool with_osr,
                                                                     const CefPopupFeatures& popup_features,
                                                                     CefWindowInfo& window_info,
                                                                     CefRefPtr<CefClient>& client,
                                                                     CefBrowserSettings& settings) {
  // The defaults go in before InitAsPopup, which receives the same settings object and so has the
  // last word on it.
  MainContext::Get()->PopulateBrowserSettings(&settings);
  scoped_refptr<RootWindow> root_window = RootWindow::Create(MainContext::Get()->UseViews());
  root_window->InitAsPopup(this, with_controls, with_osr, popup_features, window_info, client, settings);
  OnRootWindowCreated(root_window);
  return root_window;
}

scoped_refptr<RootWindow> RootWindowManager::CreateRootWindowAsExtension(CefRefPtr<CefExtension> extension,
                                                                         const CefRect& source_bounds,
                                                                         const base::Closure& close_callback,
                                                                         bool with_controls, bool with_osr) {
  const std::string url = extension_util::GetExtensionURL(extension);
  if (url.empty())
    return nullptr;
  RootWindowConfig config;
  config.with_controls = with_controls;
  config.with_osr = with_osr;
  // This flag keeps the window from becoming the active one and from being told of extensions, so
  // an extension's window does not open further extension windows.
  config.with_extension = true;
  config.initially_hidden = true;
  config.source_bounds = source_bounds;
  config.close_callback = close_callback;
  config.url = url;
  return CreateRootWindow(config);
}

bool RootWindowManager::HasRootWindowAsExtension(CefRefPtr<CefExtension> extension) const {
  return std::any_of(root_windows_.begin(), root_windows_.end(), [&extension](const auto& root_window) {
    if (!root_window->WithExtension())
      return false;
    // The extension is read from the browser's host, so a window counts once its browser exists.
    CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
    CefRefPtr<CefExtension> shown = browser ? browser->GetHost()->GetExtension() : nullptr;
    return shown && SameExtension(shown, extension);
  });
}

void RootWindowManager::AddExtension(CefRefPtr<CefExtension> extension) {
  // The posted closure holds a reference to the extension but only a bare pointer to the manager,
  // which must outlive the tasks it posts.
  if (!OnMainThread()) {
    if (MainMessageLoop* loop = MainMessageLoop::Get())
      loop->PostClosure(base::Closure([this, extension] { AddExtension(extension); }));
    return;
  }
  if (extension_util::GetExtensionURL(extension).empty())
    return;
  // An extension loaded again under a known identifier stops here, so the windows are not told
  // twice.
  if (std::any_of(extensions_.begin(), extensions_.end(),
                  [&extension](const auto& kept) { return SameExtension(kept, extension); }))
    return;
  extensions_.insert(extension);
  // A copy: the windows opened here join the set.
  const std::vector<scoped_refptr<RootWindow>> root_windows(root_windows_.begin(), root_windows_.end());
  // Each ordinary window gets the whole set, including extensions it has heard of before.
  // CreateExtensionWindow passes over those that a window already shows.
  for (const auto& root_window : root_windows) {
    if (!root_window->WithExtension())
      root_window->OnExtensionsChanged(extensions_);
  }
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
  // The reference is copied under the lock, so the caller's browser stays alive even if the active
  // one changes right afterwards.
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
  // The vector holds references too, so a window that leaves the set during Close is not deleted
  // while the loop runs.
  for (const auto& root_window : root_windows)
    root_window->Close(force);
}

void RootWindowManager::OnRootWindowCreated(scoped_refptr<RootWindow> root_window) {
  if (!OnMainThread()) {
    if (MainMessageLoop* loop = MainMessageLoop::Get())
      loop->PostClosure(base::Closure([this, root_window] { OnRootWindowCreated(root_window); }));
    return;
  }
  // Inserted before the size test below, which therefore counts the new window: a lone window
  // gives 1 and becomes active at once, without waiting for its own activation report.
  root_windows_.insert(root_window);
  if (root_window->WithExtension())
    return;
  root_window->OnExtensionsChanged(extensions_);
  if (root_windows_.size() == 1)
    OnRootWindowActivated(root_window.get());
}

int64_t RootWindowManager::UniqueCacheTime() {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Two calls within second 1000 give 1000 and then 1001; a call in second 1001 then gives 1002.
  // The result also keeps rising if the system clock is set back.
  last_cache_time_ = std::max(now, last_cache_time_ + 1);
  return last_cache_time_;
}

CefRefPtr<CefRequestContext> RootWindowManager::GetRequestContext(RootWindow*) {
  if (request_context_per_browser_) {
    CefRequestContextSettings settings;
    CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
    if (command_line && command_line->HasSwitch(switches::kCachePath)) {
      const std::string cache_path = command_line->GetSwitchValue(switches::kCachePath);
      // The number is appended without a separator: path "/c" at second 1000 becomes "/c1000", a
      // directory of its own for each context. With the shared-cache switch every context gets
      // "/c".
      settings.cache_path =
          request_context_shared_cache_ ? cache_path : cache_path + std::to_string(UniqueCacheTime());
    }
    return CreateRequestContext(&settings);
  }
  // Made on first use and then kept, so all windows get the same context.
  if (!shared_request_context_)
    shared_request_context_ = CreateRequestContext(nullptr);
  return shared_request_context_;
}

// Without settings, a context that shares the global one's storage.
CefRefPtr<CefRequestContext> RootWindowManager::CreateRequestContext(const CefRequestContextSettings* settings) {
  CefRefPtr<ClientRequestContextHandler> handler = new ClientRequestContextHandler();
  CefRefPtr<CefRequestContext> context = settings
                                             ? CefRequestContext::CreateContext(*settings, handler)
                                             : CefRequestContext::CreateContext(CefRequestContext::GetGlobalContext(),
                                                                                handler);
  // Follows the creation because extensions are loaded into an existing context. Settings are
  // passed only under the per-browser switch, where the handler refuses to load, so extensions
  // reach only the shared context.
  handler->OnRequestContextInitialized(context);
  return context;
}

void RootWindowManager::OnTest(RootWindow* root_window, int test_id) {
  test_runner::RunTest(root_window->GetBrowser(), test_id);
}

// An exit request from one window closes them all, without force.
void RootWindowManager::OnExit(RootWindow*) { CloseAllWindows(false); }

void RootWindowManager::OnRootWindowDestroyed(RootWindow* root_window) {
  // A window that is not in the set is ignored, so a repeated report can neither erase anything
  // nor quit the loop again.
  auto it = std::find_if(root_windows_.begin(), root_windows_.end(),
                         [root_window](const auto& held) { return held.get() == root_window; });
  if (it == root_windows_.end())
    return;
  // The active reference must go as well, or it would keep the window alive after the erase. No
  // successor is chosen; the next activation report sets one.
  if (active_root_window_.get() == root_window) {
    active_root_window_ = nullptr;
    std::lock_guard<std::mutex> lock(active_browser_lock_);
    active_browser_ = nullptr;
  }
  // May delete the root window.
  root_windows_.erase(it);
  // Extension windows count here too: the loop runs on until they are gone.
  if (quit_after_last_window_ && root_windows_.empty() && MainMessageLoop::Get())
    MainMessageLoop::Get()->Quit();
}

// An extension window leaves the previous window active, so GetActiveBrowser keeps answering with
// an ordinary window's browser.
void RootWindowManager::OnRootWindowActivated(RootWindow* root_window) {
  if (root_window->WithExtension() || active_root_window_.get() == root_window)
    return;
  active_root_window_ = root_window;
  // Fetched before the lock is taken, so no window code runs under it. May be null if the browser
  // does not exist yet; OnBrowserCreated fills it in later.
  CefRefPtr<CefBrowser> browser = root_window->GetBrowser();
  std::lock_guard<std::mutex> lock(active_browser_lock_);
  active_browser_ = browser;
}

void RootWindowManager::CreateExtensionWindow(CefRefPtr<CefExtension> extension, const CefRect& source_bounds,
                                              const base::Closure& close_callback, bool with_osr) {
  // Windows are offered the full extension set repeatedly, so this test is what prevents
  // duplicates.
  if (!HasRootWindowAsExtension(extension))
    CreateRootWindowAsExtension(extension, source_bounds, close_callback, false, with_osr);
}

// Completes an activation that came before the browser existed. Other windows' browsers are picked
// up when those windows are activated.
void RootWindowManager::OnBrowserCreated(RootWindow* root_window, CefRefPtr<CefBrowser> browser) {
  if (active_root_window_.get() != root_window)
    return;
  std::lock_guard<std::mutex> lock(active_browser_lock_);
  active_browser_ = browser;
}

}  // namespace client
