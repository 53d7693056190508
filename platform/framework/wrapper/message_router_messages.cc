/*
 * Holds the router's default settings, decides whether a page's origin may use it, and derives the
 * message names and frame id halves used on the wire. Splitting and joining are exact inverses.
 */
#include "platform/framework/wrapper/message_router_messages.h"

#include "platform/text/url.h"

CefMessageRouterConfig::CefMessageRouterConfig()
    : js_query_function("Printer"),
      js_cancel_function("PrinterCancel"),
      query_origins{"http://127.0.0.1:55239", "http://tests"} {}

bool CefMessageRouterConfig::AllowsOrigin(const CefString& url) const {
  const std::string origin = platform::url::Origin(url.ToString());
  // Refused before the list is searched, so an empty entry in query_origins could never match.
  if (origin.empty())
    return false;
  for (const std::string& allowed : query_origins) {
    if (origin == allowed)
      return true;
  }
  return false;
}

namespace message_router {

std::string QueryMessageName(const CefMessageRouterConfig& config) {
  return config.js_query_function.ToString() + "Msg";
}

std::string CancelMessageName(const CefMessageRouterConfig& config) {
  return config.js_cancel_function.ToString() + "Msg";
}

int32_t FrameIdLow(int64_t frame_id) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(frame_id) & 0xffffffffu));
}

int32_t FrameIdHigh(int64_t frame_id) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(frame_id) >> 32));
}

int64_t JoinFrameId(int32_t low, int32_t high) {
  // Each half passes through uint32_t to avoid sign extension: low -2147483648 with high 1 gives
  // 0x180000000, where a directly widened low would set the whole upper half.
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                              static_cast<uint64_t>(static_cast<uint32_t>(low)));
}

}  // namespace message_router
