/*
 * Reads optional members through one lookup that treats a non-object, a missing key and a null
 * alike, so that each reader only has to judge the type.
 */
#include "services/websocket/web_socket_request.h"

#include <cmath>

namespace client {
namespace WebSocketHandle {
namespace {

const Json::Value* Member(const Json::Value& request, const char* key) {
  if (!request.isObject())
    return nullptr;
  // The pointer leads into the request, so it is valid only as long as the request lives
  // unchanged.
  const Json::Value* member = request.find(key, key + std::char_traits<char>::length(key));
  return member && !member->isNull() ? member : nullptr;
}

}  // namespace

std::optional<bool> ReadSwitch(const Json::Value& request) {
  const Json::Value* value = Member(request, "WSSwitch");
  if (!value)
    return std::nullopt;
  switch (value->type()) {
    case Json::intValue:
      return value->asLargestInt() != 0;
    case Json::uintValue:
      return value->asLargestUInt() != 0;
    case Json::realValue:
      // Truncation comes before the test: 0.7 and -0.7 count as off, 1.5 as on.
      return std::trunc(value->asDouble()) != 0;
    case Json::booleanValue:
      return value->asBool();
    default:
      return false;
  }
}

std::optional<std::string> ReadText(const Json::Value& request, const char* key) {
  const Json::Value* value = Member(request, key);
  if (!value || !value->isString())
    return std::nullopt;
  return value->asString();
}

}  // namespace WebSocketHandle
}  // namespace client
