/*
 * Packs the start-up data of a web process into one GVariant and unpacks it on the other side. The
 * argument strings and the token are plain GVariant strings, while the extra information goes
 * through the message serialization as a byte array.
 */
#include "platform/framework/ipc/web_process_data.h"

#include <glib.h>

#include "platform/framework/ipc/value_serialization.h"

namespace ipc {
namespace {

constexpr char kType[] = "(asays)";

}  // namespace

GVariant* ToVariant(const WebProcessData& data) {
  GVariantBuilder argv;
  g_variant_builder_init(&argv, G_VARIANT_TYPE_STRING_ARRAY);
  for (const std::string& argument : data.argv)
    g_variant_builder_add(&argv, "s", argument.c_str());
  // The kind is unused, as only the payload is sent.
  MessageWriter writer(0);
  // A null list is sent as an empty one, so the reader, which takes a null list for failure, still
  // succeeds.
  WriteList(writer, data.extra_info ? data.extra_info : CefListValue::Create());
  const Message extra_info = writer.Take();
  GVariant* bytes =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, extra_info.payload.data(), extra_info.payload.size(), 1);
  return g_variant_new("(as@ays)", &argv, bytes, data.request_token.c_str());
}

bool FromVariant(GVariant* variant, WebProcessData& data) {
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE(kType)))
    return false;
  GVariantIter* argv = nullptr;
  GVariant* bytes = nullptr;
  const char* token = nullptr;
  // The iterator and the byte array are owned here and released below; the token is borrowed from
  // the variant.
  g_variant_get(variant, "(as@ay&s)", &argv, &bytes, &token);
  data.argv.clear();
  const char* argument = nullptr;
  while (g_variant_iter_next(argv, "&s", &argument))
    data.argv.emplace_back(argument);
  g_variant_iter_free(argv);
  gsize size = 0;
  const auto* payload = static_cast<const uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
  // Copies the bytes before the reference that keeps them is dropped.
  Message extra_info{0, std::vector<uint8_t>(payload, payload + size)};
  g_variant_unref(bytes);
  data.request_token = token;
  MessageReader reader(extra_info);
  data.extra_info = ReadList(reader);
  return data.extra_info != nullptr;
}

}  // namespace ipc
