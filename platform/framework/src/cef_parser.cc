/*
 * Turns JSON text into a tree of CefValue objects and maps file extensions to MIME types. JsonCpp
 * parses the whole text first, then ToCefValue walks the result, calling the list and dictionary
 * converters, which call it back for each child. The MIME lookup is a separate scan of a fixed
 * table.
 */
#include "include/cef_parser.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

// Declared early because the converters below and this function call each other.
CefRefPtr<CefValue> ToCefValue(const Json::Value& json);

CefRefPtr<CefListValue> ToCefList(const Json::Value& json) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  // SetValue stores a deep copy of the child and grows the list as the index rises.
  for (Json::ArrayIndex i = 0; i < json.size(); ++i)
    list->SetValue(i, ToCefValue(json[i]));
  return list;
}

CefRefPtr<CefDictionaryValue> ToCefDictionary(const Json::Value& json) {
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  for (auto it = json.begin(); it != json.end(); ++it)
    dictionary->SetValue(it.name(), ToCefValue(*it));
  return dictionary;
}

CefRefPtr<CefValue> ToCefValue(const Json::Value& json) {
  CefRefPtr<CefValue> value = CefValue::Create();
  switch (json.type()) {
    case Json::nullValue:
      value->SetNull();
      break;
    case Json::booleanValue:
      value->SetBool(json.asBool());
      break;
    case Json::intValue:
    case Json::uintValue:
      // Whole numbers that don't fit an int become doubles: 7 stays an int, while 3000000000 is
      // stored as 3000000000.0. Beyond 2^53 a double may lose the last digits.
      if (json.isInt())
        value->SetInt(json.asInt());
      else
        value->SetDouble(json.asDouble());
      break;
    case Json::realValue:
      value->SetDouble(json.asDouble());
      break;
    case Json::stringValue:
      value->SetString(json.asString());
      break;
    case Json::arrayValue:
      value->SetList(ToCefList(json));
      break;
    case Json::objectValue:
      value->SetDictionary(ToCefDictionary(json));
      break;
  }
  return value;
}

// Strips whitespace from the end, such as the line break that closes a parser message.
std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  return text;
}

}  // namespace

// Returns null and fills the error text on failure; on success the error text is left as it was. A
// JSON null at the top gives a non-null CefValue of null type.
CefRefPtr<CefValue> CefParseJSONAndReturnError(const CefString& json_string, cef_json_parser_options_t options,
                                               CefString& error_msg_out) {
  Json::CharReaderBuilder builder;
  // Must come before the settings below, since it would overwrite them.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  // RFC 8259 allows any value at the top and repeated names (the last wins).
  builder["strictRoot"] = false;
  builder["rejectDupKeys"] = false;
  builder["allowTrailingCommas"] = (options & JSON_PARSER_ALLOW_TRAILING_COMMAS) != 0;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const std::string text = json_string.ToString();
  Json::Value root;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
    error_msg_out = Trimmed(errors);
    return nullptr;
  }
  return ToCefValue(root);
}

// Expects the extension without its dot: "PNG" gives "image/png", but ".png" matches nothing and
// gives an empty string.
CefString CefGetMimeType(const CefString& extension) {
  static const struct {
    const char* extension;
    const char* mime;
  } kTypes[] = {
      {"html", "text/html"},       {"htm", "text/html"},        {"js", "application/javascript"},
      {"css", "text/css"},         {"json", "application/json"}, {"png", "image/png"},
      {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},    {"ico", "image/x-icon"},     {"webp", "image/webp"},
      {"txt", "text/plain"},       {"xml", "text/xml"},         {"pdf", "application/pdf"},
      {"wasm", "application/wasm"}, {"woff", "font/woff"},      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},         {"mp3", "audio/mpeg"},       {"mp4", "video/mp4"},
  };
  std::string lower = extension.ToString();
  // Taking the character as unsigned matters because tolower is undefined for negative values
  // other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& type : kTypes) {
    if (lower == type.extension)
      return type.mime;
  }
  return CefString();
}
