// One entry of the update list, and the rules that keep it inside the
// bundle's Resources folder.
#pragma once

#include <optional>
#include <string>

struct UpdateSection {
  std::string name;
  std::string md5;
  std::string localFolder;
  std::string address;
};

namespace hot_update {

// The folder for the list's `path` under `resource_dir`: the path must begin
// with the segment "resources" (the Resources folder itself) and hold no
// empty, "." or ".." segment and no backslash. No value otherwise.
std::optional<std::string> LocalFolderFor(const std::string& resource_dir, const std::string& path);

// A name without "/", "\" or "..".
bool IsPlainFileName(const std::string& name);

std::string LocalFile(const UpdateSection& section);
// Where the download is gathered before it replaces the local file.
std::string TemporaryFile(const UpdateSection& section);

// MD5 digests in hexadecimal, whatever the letter case; an empty digest
// (no file) never matches.
bool SameDigest(const std::string& a, const std::string& b);

}  // namespace hot_update
