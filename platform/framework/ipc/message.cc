/*
 * Writes fields into a message's payload back to back and reads them out again by moving an
 * offset. Numbers are copied in native byte order and carry no type tag, so the reader must ask
 * for the same types in the same order. Strings and byte blocks have a 32-bit length in front:
 * "ab" takes 6 bytes.
 */
#include "platform/framework/ipc/message.h"

#include <cstring>

namespace ipc {

void MessageWriter::Append(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  message_.payload.insert(message_.payload.end(), bytes, bytes + size);
}

MessageWriter& MessageWriter::Bool(bool value) {
  const uint8_t byte = value ? 1 : 0;
  Append(&byte, 1);
  return *this;
}

MessageWriter& MessageWriter::Int32(int32_t value) {
  Append(&value, sizeof(value));
  return *this;
}

MessageWriter& MessageWriter::Int64(int64_t value) {
  Append(&value, sizeof(value));
  return *this;
}

MessageWriter& MessageWriter::Double(double value) {
  Append(&value, sizeof(value));
  return *this;
}

MessageWriter& MessageWriter::String(const std::string& value) { return Bytes(value.data(), value.size()); }

MessageWriter& MessageWriter::Bytes(const void* data, size_t size) {
  const uint32_t length = static_cast<uint32_t>(size);
  Append(&length, sizeof(length));
  Append(data, size);
  return *this;
}

bool MessageReader::Take(void* out, size_t size) {
  // The offset never passes the payload's end, so the subtraction cannot wrap. With 10 bytes and
  // the offset at 8, 2 are left and an Int32 fails. Once set, failed_ makes every later read fail
  // too, so a caller may check just the last of a chain.
  if (failed_ || payload_.size() - offset_ < size) {
    failed_ = true;
    return false;
  }
  std::memcpy(out, payload_.data() + offset_, size);
  offset_ += size;
  return true;
}

bool MessageReader::Bool(bool& value) {
  uint8_t byte;
  if (!Take(&byte, 1))
    return false;
  value = byte != 0;
  return true;
}

bool MessageReader::Int32(int32_t& value) { return Take(&value, sizeof(value)); }

bool MessageReader::Int64(int64_t& value) { return Take(&value, sizeof(value)); }

bool MessageReader::Double(double& value) { return Take(&value, sizeof(value)); }

bool MessageReader::String(std::string& value) {
  std::vector<uint8_t> bytes;
  if (!Bytes(bytes))
    return false;
  value.assign(bytes.begin(), bytes.end());
  return true;
}

bool MessageReader::Bytes(std::vector<uint8_t>& value) {
  uint32_t length;
  if (!Take(&length, sizeof(length)))
    return false;
  // Checks the claimed length against what is left before anything is copied or allocated.
  if (payload_.size() - offset_ < length) {
    failed_ = true;
    return false;
  }
  value.assign(payload_.begin() + static_cast<std::ptrdiff_t>(offset_),
               payload_.begin() + static_cast<std::ptrdiff_t>(offset_ + length));
  offset_ += length;
  return true;
}

}  // namespace ipc
