#include "shell/pending_entry_points.h"

void HotUpdate::GetMD5List() {}

WeighManager* WeighManager::shareInstance(int browser_id) {
  (void)browser_id;
  return nullptr;
}

namespace client {
namespace test_runner {

void RegisterSchemeHandlers() {}

void RunTest(CefRefPtr<CefBrowser> browser, int id) { (void)browser, (void)id; }

}  // namespace test_runner
}  // namespace client
