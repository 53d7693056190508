// Guarded reads of JSON documents: a document of the wrong shape gives a
// result, never an exception.
#pragma once

#include <json/json.h>

#include <optional>
#include <string>

namespace client {
namespace json_util {

// Parses `text` as one JSON value (comments allowed, trailing text ignored).
// No value for a document nested too deep for the reader.
std::optional<Json::Value> Parse(const std::string& text);

// Reads member `key` of `object` as an int: missing or null gives 0, a
// boolean 0 or 1, a number is truncated toward zero. Anything else, or a
// number outside the int range, gives no value.
std::optional<int> ReadInt(const Json::Value& object, const char* key);

// Writes `value` compactly: no spaces, no line end, keys in sorted order,
// non-ASCII text as UTF-8.
std::string WriteCompact(const Json::Value& value);

// Writes `value` with one member per line, indented by three blanks, and a
// line end after the closing brace.
std::string WriteStyled(const Json::Value& value);

}  // namespace json_util
}  // namespace client
