#include "platform/desktop/bundle.h"

#include <tinyxml.h>

#include "platform/process/executable_path.h"

namespace platform::desktop {
namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Dirname(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string MainBundlePath() {
  const std::string folder = Dirname(process::ExecutablePath());
  const std::string macos = "/Contents/MacOS";
  if (EndsWith(folder, macos)) {
    const std::string bundle = folder.substr(0, folder.size() - macos.size());
    if (EndsWith(bundle, ".app"))
      return bundle;
  }
  return folder;
}

bool IsRunningFromBundle() { return EndsWith(MainBundlePath(), ".app"); }

std::string ResourcePath() {
  return IsRunningFromBundle() ? MainBundlePath() + "/Contents/Resources" : MainBundlePath();
}

std::string ReadPlistString(const std::string& plist_path, const std::string& key) {
  TiXmlDocument document;
  if (!document.LoadFile(plist_path.c_str()))
    return std::string();
  const TiXmlElement* plist = document.RootElement();
  const TiXmlElement* dict = plist ? plist->FirstChildElement("dict") : nullptr;
  if (!dict)
    return std::string();
  for (const TiXmlElement* node = dict->FirstChildElement("key"); node; node = node->NextSiblingElement("key")) {
    if (!node->GetText() || key != node->GetText())
      continue;
    const TiXmlElement* value = node->NextSiblingElement();
    if (value && value->ValueStr() == "string" && value->GetText())
      return value->GetText();
    return std::string();
  }
  return std::string();
}

std::string InfoPlistValue(const std::string& key) {
  return ReadPlistString(MainBundlePath() + "/Contents/Info.plist", key);
}

}  // namespace platform::desktop
