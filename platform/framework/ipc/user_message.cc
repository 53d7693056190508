/*
 * Converts between a Message and a WebKitUserMessage, with the kind as the name and the payload as
 * a byte array.
 */
#include "platform/framework/ipc/user_message.h"

#include <webkit2/webkit-web-extension.h>

#include "platform/framework/ipc/protocol.h"

namespace ipc {

WebKitUserMessage* ToUserMessage(const Message& message) {
  const char* name = KindName(message.kind);
  if (!name)
    return nullptr;
  // The bytes are copied into the variant, so the message need not outlive it.
  GVariant* payload =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, message.payload.data(), message.payload.size(), 1);
  return webkit_user_message_new(name, payload);
}

bool FromUserMessage(WebKitUserMessage* user_message, Message& message) {
  const uint32_t kind = KindOfName(webkit_user_message_get_name(user_message));
  GVariant* payload = webkit_user_message_get_parameters(user_message);
  // The type is checked first because g_variant_get_fixed_array needs an array of fixed-size
  // elements.
  if (!kind || !payload || !g_variant_is_of_type(payload, G_VARIANT_TYPE_BYTESTRING))
    return false;
  gsize size = 0;
  const auto* bytes = static_cast<const uint8_t*>(g_variant_get_fixed_array(payload, &size, 1));
  message.kind = kind;
  message.payload.assign(bytes, bytes + size);
  return true;
}

}  // namespace ipc
