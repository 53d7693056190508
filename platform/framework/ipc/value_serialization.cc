/*
 * Turns CEF values into message fields and back by recursion. Each value is an Int32 type tag
 * followed by its content, and lists and dictionaries are a count followed by their entries, which
 * are again values. The read functions mirror the write functions field by field, so a change to
 * one side needs the same change on the other. A null result from any nested read travels up to
 * the top, so a damaged message gives no partial list.
 */
#include "platform/framework/ipc/value_serialization.h"

namespace ipc {
namespace {

// Deeper nesting than this is refused rather than recursed into.
constexpr int kMaxDepth = 64;

void WriteValue(MessageWriter& writer, CefRefPtr<CefValue> value);
CefRefPtr<CefValue> ReadValue(MessageReader& reader, int depth);

// Written as the count, then a key string and a value for each entry; ReadDictionary relies on
// this order.
void WriteDictionary(MessageWriter& writer, CefRefPtr<CefDictionaryValue> dictionary) {
  CefDictionaryValue::KeyList keys;
  dictionary->GetKeys(keys);
  writer.Int32(static_cast<int32_t>(keys.size()));
  for (const auto& key : keys) {
    writer.String(key.ToString());
    WriteValue(writer, dictionary->GetValue(key));
  }
}

void WriteListEntries(MessageWriter& writer, CefRefPtr<CefListValue> list) {
  writer.Int32(static_cast<int32_t>(list->GetSize()));
  for (size_t i = 0; i < list->GetSize(); ++i)
    WriteValue(writer, list->GetValue(i));
}

// The list [true, 7] comes to 17 bytes: 4 for the count, 4 + 1 for the tagged bool and 4 + 4 for
// the tagged int.
void WriteValue(MessageWriter& writer, CefRefPtr<CefValue> value) {
  const CefValueType type = value->GetType();
  writer.Int32(type);
  switch (type) {
    case VTYPE_BOOL:
      writer.Bool(value->GetBool());
      break;
    case VTYPE_INT:
      writer.Int32(value->GetInt());
      break;
    case VTYPE_DOUBLE:
      writer.Double(value->GetDouble());
      break;
    case VTYPE_STRING:
      writer.String(value->GetString().ToString());
      break;
    case VTYPE_BINARY: {
      CefRefPtr<CefBinaryValue> binary = value->GetBinary();
      std::vector<uint8_t> bytes(binary->GetSize());
      binary->GetData(bytes.data(), bytes.size(), 0);
      writer.Bytes(bytes.data(), bytes.size());
      break;
    }
    case VTYPE_DICTIONARY:
      WriteDictionary(writer, value->GetDictionary());
      break;
    case VTYPE_LIST:
      WriteListEntries(writer, value->GetList());
      break;
    // A null value is its tag alone.
    default:
      break;
  }
}

// A negative count is refused. A count that is too large needs no check here: entries are read one
// at a time, and the first one missing from the payload ends the loop.
bool ReadCount(MessageReader& reader, int32_t& count) { return reader.Int32(count) && count >= 0; }

CefRefPtr<CefListValue> ReadListEntries(MessageReader& reader, int depth) {
  int32_t count;
  // The outermost list has depth 0 and each container inside adds one, so depth 64 is still read
  // and 65 is refused. This bounds the stack a message from the other process can use up.
  if (depth > kMaxDepth || !ReadCount(reader, count))
    return nullptr;
  CefRefPtr<CefListValue> list = CefListValue::Create();
  for (int32_t i = 0; i < count; ++i) {
    CefRefPtr<CefValue> value = ReadValue(reader, depth + 1);
    if (!value)
      return nullptr;
    list->SetValue(static_cast<size_t>(i), value);
  }
  return list;
}

CefRefPtr<CefDictionaryValue> ReadDictionary(MessageReader& reader, int depth) {
  int32_t count;
  if (depth > kMaxDepth || !ReadCount(reader, count))
    return nullptr;
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  for (int32_t i = 0; i < count; ++i) {
    std::string key;
    if (!reader.String(key))
      return nullptr;
    CefRefPtr<CefValue> value = ReadValue(reader, depth + 1);
    if (!value)
      return nullptr;
    dictionary->SetValue(key, value);
  }
  return dictionary;
}

CefRefPtr<CefValue> ReadValue(MessageReader& reader, int depth) {
  // The tag comes from the payload and may be any number, so one outside the cases below falls to
  // the default and fails the value.
  int32_t type;
  if (!reader.Int32(type))
    return nullptr;
  CefRefPtr<CefValue> value = CefValue::Create();
  bool ok = true;
  switch (type) {
    case VTYPE_NULL:
      value->SetNull();
      break;
    case VTYPE_BOOL: {
      bool b;
      // The && matters here and in the cases below: the local is uninitialised and must not be
      // used when the read fails.
      ok = reader.Bool(b) && value->SetBool(b);
      break;
    }
    case VTYPE_INT: {
      int32_t i;
      ok = reader.Int32(i) && value->SetInt(i);
      break;
    }
    case VTYPE_DOUBLE: {
      double d;
      ok = reader.Double(d) && value->SetDouble(d);
      break;
    }
    case VTYPE_STRING: {
      std::string s;
      ok = reader.String(s) && value->SetString(s);
      break;
    }
    case VTYPE_BINARY: {
      std::vector<uint8_t> bytes;
      ok = reader.Bytes(bytes) && value->SetBinary(CefBinaryValue::Create(bytes.data(), bytes.size()));
      break;
    }
    case VTYPE_DICTIONARY:
      // The depth goes on unchanged, as the container's reader adds one for its entries.
      ok = value->SetDictionary(ReadDictionary(reader, depth));
      break;
    case VTYPE_LIST:
      ok = value->SetList(ReadListEntries(reader, depth));
      break;
    default:
      ok = false;
      break;
  }
  return ok ? value : nullptr;
}

}  // namespace

void WriteList(MessageWriter& writer, CefRefPtr<CefListValue> list) { WriteListEntries(writer, list); }

CefRefPtr<CefListValue> ReadList(MessageReader& reader) { return ReadListEntries(reader, 0); }

// The name comes first, then the arguments as an untagged list.
void WriteProcessMessage(MessageWriter& writer, CefRefPtr<CefProcessMessage> message) {
  writer.String(message->GetName().ToString());
  WriteList(writer, message->GetArgumentList());
}

CefRefPtr<CefProcessMessage> ReadProcessMessage(MessageReader& reader) {
  std::string name;
  if (!reader.String(name))
    return nullptr;
  CefRefPtr<CefListValue> arguments = ReadList(reader);
  if (!arguments)
    return nullptr;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  // CefProcessMessage has no setter for its argument list, so the entries are put into the list it
  // already has.
  for (size_t i = 0; i < arguments->GetSize(); ++i)
    message->GetArgumentList()->SetValue(i, arguments->GetValue(i));
  return message;
}

}  // namespace ipc
