// Reading the members of a WebSocket request ({"WebSocket": {...}}); a
// member of the wrong shape counts as absent, never as an error.
#pragma once

#include <json/json.h>

#include <optional>
#include <string>

namespace client {
namespace WebSocketHandle {

// "WSSwitch" read as an integer and tested against 0: an integer as it is,
// a real number truncated toward zero, true as 1, false and any other type
// as 0. No value when `request` has no such member or it is null.
std::optional<bool> ReadSwitch(const Json::Value& request);

// The member `key` when it is a JSON string.
std::optional<std::string> ReadText(const Json::Value& request, const char* key);

}  // namespace WebSocketHandle
}  // namespace client
