#pragma once

#include <atomic>

#include "include/cef_geolocation_handler.h"

typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace cef_engine {

// Answers one of WebKit's permission requests, once, on the UI thread. A
// callback that is dropped without an answer denies.
class PermissionCallback : public CefGeolocationCallback {
 public:
  explicit PermissionCallback(WebKitPermissionRequest* request);
  ~PermissionCallback() override;

  // Any thread.
  void Continue(bool allow) override;

 private:
  WebKitPermissionRequest* request_;  // Ours until it is answered.
  std::atomic<bool> done_{false};

  IMPLEMENT_REFCOUNTING(PermissionCallback);
};

}  // namespace cef_engine
