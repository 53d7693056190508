// A process message as it arrives from the other process: any payload is
// refused or read without a fault, and what is read writes back to a
// payload that reads back to itself.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/check.h"
#include "platform/framework/ipc/value_serialization.h"

namespace {

ipc::Message Written(CefRefPtr<CefProcessMessage> message) {
  ipc::MessageWriter writer(0);
  ipc::WriteProcessMessage(writer, message);
  return writer.Take();
}

ipc::Message Written(CefRefPtr<CefListValue> list) {
  ipc::MessageWriter writer(0);
  ipc::WriteList(writer, list);
  return writer.Take();
}

template <class Read>
void CheckStable(const ipc::Message& message, Read read) {
  ipc::MessageReader reader(message);
  auto value = read(reader);
  if (!value)
    return;
  const ipc::Message once = Written(value);
  ipc::MessageReader again(once);
  auto reread = read(again);
  FUZZ_CHECK(reread && again.AtEnd(), "what was read writes to a payload that reads whole");
  FUZZ_CHECK(Written(reread).payload == once.payload, "reading back what was written changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ipc::Message message;
  message.payload.assign(data, data + size);
  CheckStable(message, [](ipc::MessageReader& reader) { return ipc::ReadProcessMessage(reader); });
  CheckStable(message, [](ipc::MessageReader& reader) { return ipc::ReadList(reader); });
  return 0;
}
