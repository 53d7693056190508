#include "platform/framework/engine/pending_loads.h"

#include <map>
#include <mutex>

#include "platform/framework/engine/random_token.h"

namespace cef_engine {
namespace {

struct PendingLoads {
  std::mutex mutex;
  std::map<std::string, CefRefPtr<CefRequest>> requests;
};

PendingLoads& Pending() {
  // Intentionally leaked: proxy threads may look keys up until exit.
  static PendingLoads* pending = new PendingLoads();
  return *pending;
}

}  // namespace

std::string AddPendingLoad(CefRefPtr<CefRequest> request) {
  // Unguessable, so a page cannot claim another load's post data.
  const std::string key = RandomToken();
  PendingLoads& pending = Pending();
  std::lock_guard<std::mutex> lock(pending.mutex);
  pending.requests[key] = request;
  return key;
}

CefRefPtr<CefRequest> TakePendingLoad(const std::string& key) {
  PendingLoads& pending = Pending();
  std::lock_guard<std::mutex> lock(pending.mutex);
  const auto it = pending.requests.find(key);
  if (it == pending.requests.end())
    return nullptr;
  CefRefPtr<CefRequest> request = it->second;
  pending.requests.erase(it);
  return request;
}

}  // namespace cef_engine
