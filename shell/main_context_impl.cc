/*
 * Turns command-line switches into settings for the framework, its browsers and the off-screen
 * renderer, and starts and stops the framework. The constructor settles the start URL, the
 * rendering mode and the colours once, and the Populate methods copy them out later.
 * PopulateSettings has to run before Initialize, which receives the settings it filled. The window
 * manager is created by a successful Initialize and deleted by Shutdown, so GetRootWindowManager
 * returns null before the one and after the other.
 */
#include "shell/main_context_impl.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "include/cef_web_plugin.h"
#include "platform/desktop/bundle.h"
#include "shell/client_switches.h"
#include "shell/window_helper.h"

namespace client {
namespace {

// The start page of windows opened from the test menu.
const char kDefaultUrl[] = "https://www.bing.com/";

// The working directory is read into a buffer of this size, terminator included.
constexpr size_t kWorkingDirectoryBufferSize = 255;

constexpr cef_color_t kWhite = 0xFFFFFFFF;

// Names match in any letter case. The result 0 can stand for "no such colour" because the known
// ones are all opaque and so never 0; even black is 0xFF000000.
cef_color_t ParseColor(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "black")
    return CefColorSetARGB(255, 0, 0, 0);
  if (name == "blue")
    return CefColorSetARGB(255, 0, 0, 255);
  if (name == "green")
    return CefColorSetARGB(255, 0, 255, 0);
  if (name == "red")
    return CefColorSetARGB(255, 255, 0, 0);
  if (name == "white")
    return kWhite;
  return 0;
}

}  // namespace

MainContextImpl::MainContextImpl(CefRefPtr<CefCommandLine> command_line, bool terminate_when_all_windows_closed)
    : command_line_(command_line), terminate_when_all_windows_closed_(terminate_when_all_windows_closed) {
  if (command_line_->HasSwitch(switches::kUrl))
    main_url_ = command_line_->GetSwitchValue(switches::kUrl);
  if (main_url_.empty())
    main_url_ = kDefaultUrl;

  use_windowless_rendering_ = command_line_->HasSwitch(switches::kOffScreenRenderingEnabled);
  // Transparency needs both switches; without off-screen rendering the second one has no effect.
  const bool transparent_painting =
      use_windowless_rendering_ && command_line_->HasSwitch(switches::kTransparentPaintingEnabled);

  if (command_line_->HasSwitch(switches::kBackgroundColor))
    background_color_ = ParseColor(command_line_->GetSwitchValue(switches::kBackgroundColor));
  // A name ParseColor does not know ends up white here, unless Views is in use, where 0 is kept.
  if (background_color_ == 0 && !use_views_)
    background_color_ = kWhite;
  // With transparent painting this field is left as it was initialised. The Populate methods pass
  // it on only when it is not 0, so a 0 leaves the caller's background setting alone.
  if (!transparent_painting)
    browser_background_color_ = background_color_;

  const CefString cdm_path = command_line_->GetSwitchValue(switches::kWidevineCdmPath);
  if (!cdm_path.empty())
    CefRegisterWidevineCdm(cdm_path, nullptr);
}

// Deletes the manager while the other members and the global context pointer still exist. After
// Shutdown it is already gone and this does nothing.
MainContextImpl::~MainContextImpl() { root_window_manager_.reset(); }

std::string MainContextImpl::GetConsoleLogPath() { return GetAppWorkingDirectory() + "console.log"; }

std::string MainContextImpl::GetDownloadPath(const std::string&) { return std::string(); }

std::string MainContextImpl::GetAppWorkingDirectory() {
  char buffer[kWorkingDirectoryBufferSize];
  // getcwd fails when the path and its terminator need more than 255 bytes, so 254 is the longest
  // path returned. On failure the result is empty, and GetConsoleLogPath then gives the relative
  // name console.log.
  if (!getcwd(buffer, sizeof(buffer)))
    return std::string();
  return std::string(buffer) + "/";
}

std::string MainContextImpl::GetMainURL() { return main_url_; }

cef_color_t MainContextImpl::GetBackgroundColor() { return background_color_; }

bool MainContextImpl::UseViews() { return use_views_; }

bool MainContextImpl::UseWindowlessRendering() { return use_windowless_rendering_; }

void MainContextImpl::PopulateSettings(CefSettings* settings) {
  // The external pump cannot be combined with the framework's own message loop thread, so the
  // switch counts only without that. The start-up code reads this field afterwards to choose its
  // message loop.
  if (!settings->multi_threaded_message_loop)
    settings->external_message_pump = command_line_->HasSwitch(switches::kExternalMessagePump);
  if (use_windowless_rendering_)
    settings->windowless_rendering_enabled = 1;
  // Without a user data folder the framework keeps its cache in memory.
  const std::string data_folder = WindowHelper::GetDataFolderPath();
  if (!data_folder.empty())
    settings->cache_path = data_folder + "/cache";
  settings->locale = "zh_CN";
  settings->background_color = background_color_;
  settings->product_version = "Tillora/" + platform::desktop::InfoPlistValue("CFBundleVersion");
  settings->log_severity = LOGSEVERITY_ERROR;
}

void MainContextImpl::PopulateBrowserSettings(CefBrowserSettings* settings) {
  if (command_line_->HasSwitch(switches::kOffScreenFrameRate)) {
    // Text that does not start with a number gives 0 here.
    settings->windowless_frame_rate =
        std::atoi(command_line_->GetSwitchValue(switches::kOffScreenFrameRate).ToString().c_str());
  }
  if (browser_background_color_ != 0)
    settings->background_color = browser_background_color_;
}

void MainContextImpl::PopulateOsrSettings(OsrRenderer::Settings* settings) {
  settings->show_update_rect = command_line_->HasSwitch(switches::kShowUpdateRect);
  if (browser_background_color_ != 0)
    settings->background_color = browser_background_color_;
}

RootWindowManager* MainContextImpl::GetRootWindowManager() { return root_window_manager_.get(); }

bool MainContextImpl::Initialize(const CefMainArgs& args,
                                 const CefSettings& settings,
                                 CefRefPtr<CefApp> application,
                                 void* windows_sandbox_info) {
  if (!CefInitialize(args, settings, application, windows_sandbox_info))
    return false;
  // Created only once the framework is running; after a failed start there is no manager and
  // initialized_ is not set.
  root_window_manager_ = std::make_unique<RootWindowManager>(terminate_when_all_windows_closed_);
  initialized_ = true;
  return true;
}

void MainContextImpl::Shutdown() {
  // The manager goes first because objects that hold framework references have to be released
  // before CefShutdown.
  root_window_manager_.reset();
  CefShutdown();
  shutdown_ = true;
}

}  // namespace client
