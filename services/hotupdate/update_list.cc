#include "services/hotupdate/update_list.h"

#include <tinyxml.h>

#include <optional>

namespace hot_update {
namespace {

// The longest step TinyXML takes from a lead byte.
constexpr size_t kUtf8SequenceMax = 4;

std::string ChildText(const TiXmlElement& element, const char* name) {
  const TiXmlElement* child = element.FirstChildElement(name);
  const char* text = child ? child->GetText() : nullptr;
  return text ? text : "";
}

std::optional<UpdateSection> ReadSection(const TiXmlElement& element, const std::string& resource_dir) {
  UpdateSection section{ChildText(element, "name"), ChildText(element, "md5"), "", ChildText(element, "address")};
  const std::string path = ChildText(element, "path");
  if (section.name.empty() || section.md5.empty() || section.address.empty() || path.empty() ||
      !IsPlainFileName(section.name))
    return std::nullopt;
  std::optional<std::string> folder = LocalFolderFor(resource_dir, path);
  if (!folder)
    return std::nullopt;
  section.localFolder = *folder;
  return section;
}

}  // namespace

std::vector<UpdateSection> ReadUpdateList(const std::string& xml, const std::string& resource_dir) {
  // TinyXML steps over a whole UTF-8 sequence from its lead byte, so on a
  // text cut inside one it jumps past the terminating NUL and reads on
  // beyond the text; the further NULs stop it there.
  const std::string text = xml + std::string(kUtf8SequenceMax, '\0');
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
  std::vector<UpdateSection> sections;
  if (!root)
    return sections;
  for (const TiXmlElement* element = root->FirstChildElement("updatesection"); element;
       element = element->NextSiblingElement("updatesection")) {
    if (std::optional<UpdateSection> section = ReadSection(*element, resource_dir))
      sections.push_back(std::move(*section));
  }
  return sections;
}

}  // namespace hot_update
