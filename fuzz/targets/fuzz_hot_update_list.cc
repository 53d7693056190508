// The update list as the update server sends it: whatever the list says,
// every file it may replace, and the temporary file beside it, lies inside
// the bundle's Resources folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/support/check.h"
#include "services/hotupdate/update_list.h"

namespace {

const std::string kResources = "/bundle/tillora.app/Contents/Resources";

// Works on the text alone, so the file need not exist and links are not followed. A path of
// kResources + "/../x" normalises to "/bundle/tillora.app/Contents/x", is "../x" relative to the
// folder, and is refused; the folder itself gives "." and is refused too.
bool LiesInsideResources(const std::string& file) {
  const std::filesystem::path normal = std::filesystem::path(file).lexically_normal();
  const std::filesystem::path relative = normal.lexically_relative(kResources);
  return normal.is_absolute() && !relative.empty() && *relative.begin() != ".." && relative != "." &&
         normal.string().rfind(kResources + "/", 0) == 0;
}

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  const std::vector<UpdateSection> sections = hot_update::ReadUpdateList(xml, kResources);
  // Opening and closing tags both count here, so the number is an upper limit and not the expected
  // number of sections.
  FUZZ_CHECK(sections.size() <= Occurrences(xml, "updatesection"), "each section comes from an updatesection");
  for (const UpdateSection& section : sections) {
    FUZZ_CHECK(!section.name.empty() && !section.md5.empty() && !section.address.empty(), "sections are complete");
    FUZZ_CHECK(LiesInsideResources(hot_update::LocalFile(section)), "an accepted file lies inside Resources");
    FUZZ_CHECK(LiesInsideResources(hot_update::TemporaryFile(section)), "its download lies inside Resources");
    // Stricter than lying inside Resources: a file name that brings in a subfolder of its own
    // changes the parent and fails. The folder must have no trailing slash, since normalising
    // keeps one and parent_path() returns none.
    FUZZ_CHECK(std::filesystem::path(hot_update::LocalFile(section)).lexically_normal().parent_path() ==
                   std::filesystem::path(section.localFolder).lexically_normal(),
               "the file lies directly in its folder");
  }
  return 0;
}
