/*
 * Declares the concrete main context: one object that keeps the command line, the start-up flags
 * and the colour and rendering choices, and owns the root-window manager. Users of the MainContext
 * interface see the getters and the Populate methods. Initialize and Shutdown are declared without
 * override, so the code that starts and stops the process needs this type itself.
 */
#pragma once

#include <memory>
#include <string>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "shell/main_context.h"
#include "shell/root_window_manager.h"

namespace client {

class MainContextImpl : public MainContext {
 public:
  MainContextImpl(CefRefPtr<CefCommandLine> command_line, bool terminate_when_all_windows_closed);
  ~MainContextImpl() override;

  std::string GetConsoleLogPath() override;
  std::string GetDownloadPath(const std::string& file_name) override;
  std::string GetAppWorkingDirectory() override;
  std::string GetMainURL() override;
  cef_color_t GetBackgroundColor() override;
  bool UseViews() override;
  bool UseWindowlessRendering() override;
  void PopulateSettings(CefSettings* settings) override;
  void PopulateBrowserSettings(CefBrowserSettings* settings) override;
  void PopulateOsrSettings(OsrRenderer::Settings* settings) override;
  RootWindowManager* GetRootWindowManager() override;

  // Main thread. Creates the root-window manager once the framework runs.
  bool Initialize(const CefMainArgs& args,
                  const CefSettings& settings,
                  CefRefPtr<CefApp> application,
                  void* windows_sandbox_info);
  void Shutdown();

 private:
  CefRefPtr<CefCommandLine> command_line_;
  // Fixed at construction: being const, it cannot change while windows open and close.
  const bool terminate_when_all_windows_closed_;
  bool initialized_ = false;
  bool shutdown_ = false;
  std::string main_url_;
  cef_color_t background_color_ = 0;
  cef_color_t browser_background_color_ = 0;
  bool use_windowless_rendering_ = false;
  bool use_views_ = false;
  // Null until it is created. Declared last, so it is destroyed first, while the members above
  // still exist.
  std::unique_ptr<RootWindowManager> root_window_manager_;
};

}  // namespace client
