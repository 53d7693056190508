// Framework values and process messages inside IPC messages.
#pragma once

#include "include/cef_process_message.h"
#include "platform/framework/ipc/message.h"

namespace ipc {

void WriteList(MessageWriter& writer, CefRefPtr<CefListValue> list);
// Null when the payload does not hold a well-formed list.
CefRefPtr<CefListValue> ReadList(MessageReader& reader);

void WriteProcessMessage(MessageWriter& writer, CefRefPtr<CefProcessMessage> message);
CefRefPtr<CefProcessMessage> ReadProcessMessage(MessageReader& reader);

}  // namespace ipc
