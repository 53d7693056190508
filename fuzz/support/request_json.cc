/*
 * Parses request text into a JSON value and looks up members in it; text that does not parse gives
 * an empty optional, and a failed lookup a null pointer.
 */
#include "fuzz/support/request_json.h"

#include <memory>

namespace fuzz_support {

std::optional<Json::Value> ParseRequest(const std::string& text) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["failIfExtra"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr))
      return std::nullopt;
  } catch (const Json::Exception&) {
    return std::nullopt;  // Nested deeper than the reader goes.
  }
  return root;
}

const Json::Value* Find(const Json::Value& object, const char* key) {
  // jsoncpp's find refuses arrays, strings and numbers with an exception, so they are turned away
  // first.
  if (!object.isObject())
    return nullptr;
  const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
  return member && !member->isNull() ? member : nullptr;
}

}  // namespace fuzz_support
