// What the command line decided at start-up, asked for by the rest of the
// shell through MainContext::Get().
#pragma once

#include <string>

#include "include/internal/cef_types_wrappers.h"
#include "osr/osr_renderer.h"

namespace client {

class RootWindowManager;

class MainContext {
 public:
  // The process-wide context; null before it is made and after it is deleted.
  static MainContext* Get();

  virtual std::string GetConsoleLogPath() = 0;
  virtual std::string GetDownloadPath(const std::string& file_name) = 0;
  virtual std::string GetAppWorkingDirectory() = 0;
  virtual std::string GetMainURL() = 0;
  virtual cef_color_t GetBackgroundColor() = 0;
  virtual bool UseViews() = 0;
  virtual bool UseWindowlessRendering() = 0;
  virtual void PopulateSettings(CefSettings* settings) = 0;
  virtual void PopulateBrowserSettings(CefBrowserSettings* settings) = 0;
  virtual void PopulateOsrSettings(OsrRenderer::Settings* settings) = 0;
  virtual RootWindowManager* GetRootWindowManager() = 0;

 protected:
  MainContext();
  virtual ~MainContext();
  MainContext(const MainContext&) = delete;
  MainContext& operator=(const MainContext&) = delete;
};

}  // namespace client
