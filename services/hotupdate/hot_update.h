// The hot update of the web files: before the main window's browser is made,
// the update list is fetched from the update server and every listed file
// whose MD5 digest differs from the local copy is downloaded, replacing the
// local copy only when the download carries the listed digest. Nothing is
// reported: whatever happens, the caller goes on when it returns.
#pragma once

#include <cstddef>
#include <string>

#include "services/hotupdate/update_section.h"

struct HotUpdateSettings {
  // The update server, for example https://files.example.com; empty: no update.
  std::string base_address;
  // The bundle's Resources folder.
  std::string resource_dir;
  // A server that does not answer, or sends less than `low_speed_limit`
  // bytes a second for `low_speed_time_s`, is given up.
  long connect_timeout_ms = 10000;
  long low_speed_time_s = 20;
  long low_speed_limit = 1;
};

class HotUpdate {
 public:
  // The Info.plist key of the update server, and the environment variable
  // that overrides it (set but empty: no update).
  static constexpr char kBaseAddressKey[] = "TilloraHotUpdateBaseAddress";
  static constexpr char kBaseAddressEnvironment[] = "TILLORA_HOT_UPDATE_BASE_ADDRESS";
  static constexpr char kListPath[] = "/vue/hotupdate.xml";

  static HotUpdateSettings BundleSettings();

  // The whole update; one at a time in the process (a second caller waits).
  static void GetMD5List(const HotUpdateSettings& settings = BundleSettings());
  static size_t CurlWriteCallback(char* data, size_t size, size_t count, void* user);
  // True when the file was replaced.
  static bool DownLoadFile(UpdateSection* section, const HotUpdateSettings& settings);
  static size_t CurlDownCallback(char* data, size_t size, size_t count, void* section);

 private:
  static std::string _xmlInfo;
};
