// Framework messages as WebKit user messages: the kind's name, and the
// payload as the parameters, a GVariant of type "ay".
#pragma once

#include "platform/framework/ipc/message.h"

typedef struct _WebKitUserMessage WebKitUserMessage;

namespace ipc {

// A new floating user message; null for a kind the protocol lacks.
WebKitUserMessage* ToUserMessage(const Message& message);
// False when the user message is not one of the protocol's.
bool FromUserMessage(WebKitUserMessage* user_message, Message& message);

}  // namespace ipc
