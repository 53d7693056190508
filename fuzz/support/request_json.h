// Reading a page's JSON request the way the page means it (comments
// allowed, trailing text ignored), apart from the code under test.
#pragma once

#include <json/json.h>

#include <optional>
#include <string>

namespace fuzz_support {

std::optional<Json::Value> ParseRequest(const std::string& text);

// Member `key` of `object` unless it is absent or null, or `object` is no
// object.
const Json::Value* Find(const Json::Value& object, const char* key);

}  // namespace fuzz_support
