/*
 * Locates the main bundle through the process layer and reads strings from property lists with
 * TinyXML. Failures give an empty string, the same as an empty value.
 */
#include "platform/desktop/bundle.h"

#include <tinyxml.h>

#include "platform/process/bundle_path.h"

namespace platform::desktop {

std::string MainBundlePath() { return process::MainBundlePath(); }

bool IsRunningFromBundle() { return process::IsRunningFromBundle(); }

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
  // A plist's dict lists each key and its value as neighbours, as in
  // <key>A</key><string>b</string>, so the element after the matching key is the value. Only
  // top-level keys are searched, and the first match decides.
  for (const TiXmlElement* node = dict->FirstChildElement("key"); node; node = node->NextSiblingElement("key")) {
    // GetText() is null for an empty element and must not reach the comparison.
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
