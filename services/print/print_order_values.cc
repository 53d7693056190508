/*
 * Looks members up without inserting or throwing and converts them by their actual type, so a
 * non-object reads just like a missing key.
 */
#include "services/print/print_order_values.h"

#include "shell/json_util.h"

namespace client {
namespace Print {

// The result points into `object` or at the static null, so use it only while `object` lives
// unchanged.
const Json::Value& Member(const Json::Value& object, const char* key) {
  static const Json::Value kNull;
  if (!object.isObject())
    return kNull;
  const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
  return member ? *member : kNull;
}

std::string ReadText(const Json::Value& object, const char* key) {
  const Json::Value& member = Member(object, key);
  if (member.isString())
    return member.asString();
  if (member.isBool())
    return member.asBool() ? "true" : "false";
  return std::string();
}

int ReadMessageId(const Json::Value& object) {
  if (Member(object, "messageid").isNull())
    return -1;
  return json_util::ReadInt(object, "messageid").value_or(0);
}

}  // namespace Print
}  // namespace client
