// Reading the members of print requests the way the page expects them read:
// any shape of value gives a result, never an exception.
#pragma once

#include <json/json.h>

#include <string>

namespace client {
namespace Print {

// Member `key` of `object` as text: a string as itself, a boolean as "true"
// or "false", anything else (and anything in a non-object) as "".
std::string ReadText(const Json::Value& object, const char* key);

// "messageid": -1 when absent or null; an integer as itself, a real number
// truncated toward zero, a boolean as 0 or 1; anything else 0.
int ReadMessageId(const Json::Value& object);

// Member `key` of `object`; null when absent or when `object` is no object.
const Json::Value& Member(const Json::Value& object, const char* key);

}  // namespace Print
}  // namespace client
