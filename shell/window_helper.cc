/*
 * Keeps two pieces of state as JSON files in the data folder: the window placement and the restart
 * flag. Both are read through ReadStateObject, which turns each failure into "no value", and the
 * callers then fall back to their defaults. Nothing is cached, so every read goes back to the
 * file.
 */
#include "shell/window_helper.h"

#include <optional>

#include "platform/desktop/user_folders.h"
#include "shell/file_info_util.h"
#include "shell/json_util.h"

WindowHelper* WindowHelper::m_pInstance = nullptr;

namespace {

const char kWindowFileName[] = "window.ini";
const char kRestartFileName[] = "restart.ini";

// A path inside the data folder; empty when the data folder is unknown, so
// nothing is ever read from or written to the file-system root.
std::string DataFilePath(const char* name) {
  // With an unknown folder, plain joining would give "/window.ini".
  const std::string folder = WindowHelper::GetDataFolderPath();
  return folder.empty() ? std::string() : folder + "/" + name;
}

// The root of a state file: null counts as an object without members; any
// other kind that is not an object counts as bad.
std::optional<Json::Value> ReadStateObject(const char* name) {
  std::string text;
  const std::string path = DataFilePath(name);
  if (path.empty() || !ReadFileInfo(text, path) || text.empty())
    return std::nullopt;
  std::optional<Json::Value> root = client::json_util::Parse(text);
  // The text "[]" parses but is refused here, while "null" is let through.
  if (!root || !(root->isObject() || root->isNull()))
    return std::nullopt;
  return root;
}

}  // namespace

std::string WindowHelper::GetDataFolderPath() {
  const std::string support = platform::desktop::ApplicationSupportDirectory();
  return support.empty() ? std::string() : support + "/tillora";
}

WindowCollection WindowHelper::GetWindowsCollection() {
  const std::optional<Json::Value> root = ReadStateObject(kWindowFileName);
  if (!root)
    return WindowCollection();
  using client::json_util::ReadInt;
  const auto x = ReadInt(*root, "x");
  const auto y = ReadInt(*root, "y");
  const auto width = ReadInt(*root, "width");
  const auto height = ReadInt(*root, "height");
  const auto state = ReadInt(*root, "state");
  // One value that cannot be read discards all five, so a placement never mixes saved numbers with
  // defaults.
  if (!x || !y || !width || !height || !state)
    return WindowCollection();
  return WindowCollection{*x, *y, *width, *height, *state};
}

std::string WindowHelper::GetWindowsStateJson() {
  // Without a readable file this gives {"height":0,"state":2,"width":0,"x":0,"y":0}.
  const WindowCollection collection = GetWindowsCollection();
  Json::Value root(Json::objectValue);
  root["x"] = collection.x;
  root["y"] = collection.y;
  root["width"] = collection.width;
  root["height"] = collection.height;
  root["state"] = collection.state;
  return client::json_util::WriteCompact(root);
}

// The text is not parsed before it is written. If "[]" is saved, the save can succeed, yet the
// next read gives the default placement.
bool WindowHelper::SaveWindowsStateJson(std::string json) {
  const std::string path = DataFilePath(kWindowFileName);
  return !path.empty() && SaveFileInfo(json, path);
}

void WindowHelper::SetWillClean(int value) {
  const std::string path = DataFilePath(kRestartFileName);
  if (path.empty())
    return;
  Json::Value root(Json::objectValue);
  root["restart"] = value;
  SaveFileInfo(client::json_util::WriteCompact(root), path);
}

bool WindowHelper::GetWillClean() {
  const std::optional<Json::Value> root = ReadStateObject(kRestartFileName);
  if (!root)
    return false;
  const std::optional<int> restart = client::json_util::ReadInt(*root, "restart");
  // A nonzero number counts as yes, so SetWillClean(1) and SetWillClean(2) read back alike.
  return restart.value_or(0) != 0;
}

std::string WindowHelper::GetCachePath() { return GetDataFolderPath(); }
