/*
 * Works out where one entry of the update list lives on disk and whether two digests agree, by
 * handling text alone; the disk is not touched. LocalFile and TemporaryFile join folder and name
 * unchecked, so an entry has to pass LocalFolderFor and IsPlainFileName first.
 */
#include "services/hotupdate/update_section.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace hot_update {

std::optional<std::string> LocalFolderFor(const std::string& resource_dir, const std::string& path) {
  std::istringstream segments(path);
  std::string segment, folder = resource_dir;
  bool first = true;
  while (std::getline(segments, segment, '/')) {
    if (first) {
      if (segment != "resources")
        return std::nullopt;
      first = false;
      continue;
    }
    if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string::npos)
      return std::nullopt;
    // With "/R" as resource_dir, "resources/js/lib" becomes "/R/js/lib".
    folder += "/" + segment;
  }
  // getline gives no empty last segment for "resources/js/", so the trailing slash needs its own
  // test; `first` is still set when the path was empty.
  if (first || (!path.empty() && path.back() == '/'))
    return std::nullopt;
  return folder;
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name.find_first_of("/\\") == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::string LocalFile(const UpdateSection& section) { return section.localFolder + "/" + section.name; }

std::string TemporaryFile(const UpdateSection& section) {
  return section.localFolder + "/." + section.name + ".hotupdate";
}

bool SameDigest(const std::string& a, const std::string& b) {
  return !a.empty() && a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace hot_update
