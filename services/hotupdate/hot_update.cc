/*
 * Brings local resource files into line with a list kept on a server. GetMD5List() fetches the
 * list into _xmlInfo and hands each section whose local digest differs to DownLoadFile(). Both go
 * through Fetch(), which reports no result, so success is judged by what arrived. A download is
 * collected in a temporary file and takes the local file's place only when its digest matches the
 * list.
 */
#include "services/hotupdate/hot_update.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/desktop/bundle.h"
#include "services/hotupdate/update_list.h"
#include "shell/file_info_util.h"
#include "shell/md5_util.h"
#include "shell/resource_util.h"

std::string HotUpdate::_xmlInfo;

namespace {

using CurlWrite = size_t (*)(char*, size_t, size_t, void*);

// Only web addresses are fetched, https verified, and a stalled server is
// given up, so that it never keeps the window from opening.
void Fetch(const std::string& url, CurlWrite write, void* user, const HotUpdateSettings& settings) {
  // Runs once and before the first handle is made, as libcurl's global set-up is not thread-safe
  // in every build.
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl)
    return;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, user);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connect_timeout_ms);
  // Gives up when the speed stays below the limit for low_speed_time_s seconds; a download that
  // keeps above it has no overall time limit.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings.low_speed_limit);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.low_speed_time_s);
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
}

// Makes every missing folder of `folder`, from the root down.
bool CreateFolders(const std::string& folder) {
  // The added slash makes the loop reach the last folder as well: "/a/b" tests "/a", then "/a/b".
  const std::string text = folder + "/";
  for (size_t slash = text.find('/', 1); slash != std::string::npos; slash = text.find('/', slash + 1)) {
    const std::string prefix = text.substr(0, slash);
    struct stat info;
    if (stat(prefix.c_str(), &info) != 0 && mkdir(prefix.c_str(), 0775) != 0)
      return false;
  }
  return true;
}

std::string WithoutTrailingSlashes(std::string address) {
  while (!address.empty() && address.back() == '/')
    address.pop_back();
  return address;
}

}  // namespace

HotUpdateSettings HotUpdate::BundleSettings() {
  HotUpdateSettings settings;
  const char* overridden = std::getenv(kBaseAddressEnvironment);
  // A variable that is set but empty still wins; the empty address then makes GetMD5List() return
  // at once.
  settings.base_address = overridden ? overridden : platform::desktop::InfoPlistValue(kBaseAddressKey);
  if (!client::GetResourceDir(settings.resource_dir))
    settings.resource_dir.clear();
  return settings;
}

void HotUpdate::GetMD5List(const HotUpdateSettings& settings) {
  static std::mutex one_at_a_time;
  // _xmlInfo is shared by all calls, so a second caller waits here until the first has finished
  // its downloads.
  std::lock_guard<std::mutex> lock(one_at_a_time);
  if (settings.base_address.empty() || settings.resource_dir.empty())
    return;
  // The callback appends, so the previous list must go first.
  _xmlInfo.clear();
  Fetch(WithoutTrailingSlashes(settings.base_address) + kListPath, &HotUpdate::CurlWriteCallback, &_xmlInfo,
        settings);
  for (UpdateSection& section : hot_update::ReadUpdateList(_xmlInfo, settings.resource_dir)) {
    // The result of a download is not looked at: after a failure the next section is still tried.
    if (!hot_update::SameDigest(getFileMd5(hot_update::LocalFile(section)), section.md5))
      DownLoadFile(&section, settings);
  }
}

size_t HotUpdate::CurlWriteCallback(char* data, size_t size, size_t count, void* user) {
  // The data has no terminating NUL, hence the explicit length. Returning less than was offered
  // would make libcurl abort the transfer.
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The download replaces the local file in one rename, so the local server
// never serves a half-written file; anything else leaves the old one as it
// was and no temporary file behind.
bool HotUpdate::DownLoadFile(UpdateSection* section, const HotUpdateSettings& settings) {
  const std::string temporary = hot_update::TemporaryFile(*section);
  // The temporary file starts empty, because chunks are added to it and leftover bytes would spoil
  // the digest.
  if (!CreateFolders(section->localFolder) || !SaveFileInfo("", temporary))
    return false;
  Fetch(section->address, &HotUpdate::CurlDownCallback, section, settings);
  const bool replaced = hot_update::SameDigest(getFileMd5(temporary), section->md5) &&
                        std::rename(temporary.c_str(), hot_update::LocalFile(*section).c_str()) == 0;
  if (!replaced)
    unlink(temporary.c_str());
  return replaced;
}

// A chunk that cannot be stored ends the transfer.
size_t HotUpdate::CurlDownCallback(char* data, size_t size, size_t count, void* section) {
  const size_t bytes = size * count;
  // Derived from the section just as in DownLoadFile(), so each chunk lands in the file that was
  // emptied there.
  const std::string temporary = hot_update::TemporaryFile(*static_cast<UpdateSection*>(section));
  return AddFileInfo(data, temporary, static_cast<int>(bytes)) ? bytes : 0;
}
