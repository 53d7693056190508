// One message between the browser process and a renderer process: a kind
// and a payload of fields written in order and read back in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ipc {

struct Message {
  uint32_t kind = 0;
  std::vector<uint8_t> payload;
};

class MessageWriter {
 public:
  explicit MessageWriter(uint32_t kind) { message_.kind = kind; }

  MessageWriter& Bool(bool value);
  MessageWriter& Int32(int32_t value);
  MessageWriter& Int64(int64_t value);
  MessageWriter& Double(double value);
  MessageWriter& String(const std::string& value);
  MessageWriter& Bytes(const void* data, size_t size);

  Message Take() { return std::move(message_); }

 private:
  void Append(const void* data, size_t size);

  Message message_;
};

// Reads fields back; every read fails (returns false and leaves its output
// alone) once the payload is exhausted or malformed, so a bad message can be
// rejected without crashing.
class MessageReader {
 public:
  explicit MessageReader(const Message& message) : payload_(message.payload) {}

  bool Bool(bool& value);
  bool Int32(int32_t& value);
  bool Int64(int64_t& value);
  bool Double(double& value);
  bool String(std::string& value);
  bool Bytes(std::vector<uint8_t>& value);

  bool AtEnd() const { return offset_ == payload_.size(); }
  bool failed() const { return failed_; }

 private:
  bool Take(void* out, size_t size);

  const std::vector<uint8_t>& payload_;
  size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace ipc
