// The data folder and its two small state files: window.ini (the saved
// placement) and restart.ini (a request to wipe the data folder at the next
// start).
#pragma once

#include <string>

#include "shell/window_collection.h"

class WindowHelper {
 public:
  // Created by its first caller, never deleted.
  static WindowHelper* m_pInstance;

  // The data folder "tillora" in the Application Support folder; empty when
  // that folder is unknown. Built afresh on every call.
  static std::string GetDataFolderPath();

  // The saved placement; the defaults when window.ini is missing or bad.
  WindowCollection GetWindowsCollection();
  // The placement as compact JSON with sorted keys.
  std::string GetWindowsStateJson();
  // Writes `json` to window.ini byte for byte; false when the data folder
  // does not exist.
  bool SaveWindowsStateJson(std::string json);

  void SetWillClean(int value);
  bool GetWillClean();

  // The whole data folder (not the cache inside it).
  std::string GetCachePath();
};
