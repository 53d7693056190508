/*
 * Wraps JsonCpp so that unusable input gives an empty optional, and fixes the two output formats.
 */
#include "shell/json_util.h"

#include <climits>
#include <cmath>
#include <memory>

namespace client {
namespace json_util {

std::optional<Json::Value> Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["failIfExtra"] = false;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  // The reader throws, rather than fails, on a document nested deeper than
  // its stack limit; such a document is not read either.
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
      return std::nullopt;
  } catch (const Json::Exception&) {
    return std::nullopt;
  }
  return root;
}

std::optional<int> ReadInt(const Json::Value& object, const char* key) {
  // Looking up a key in a value that is neither an object nor null is an error in JsonCpp, so the
  // type is settled first. A null value counts as an object without the member.
  if (!object.isObject())
    return object.isNull() ? std::optional<int>(0) : std::nullopt;
  const Json::Value& member = object[key];
  if (member.isNull())
    return 0;
  if (member.isBool())
    return member.asBool() ? 1 : 0;
  if (member.isInt())
    return member.asInt();
  if (member.isDouble()) {
    // Truncating first lets 2147483647.9 pass as 2147483647, while 2147483648 gives no value. The
    // range check must precede the cast, which is undefined for a double that does not fit an int.
    const double value = std::trunc(member.asDouble());
    if (std::isfinite(value) && value >= INT_MIN && value <= INT_MAX)
      return static_cast<int>(value);
  }
  return std::nullopt;
}

std::string WriteCompact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

std::string WriteStyled(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value) + "\n";
}

}  // namespace json_util
}  // namespace client
