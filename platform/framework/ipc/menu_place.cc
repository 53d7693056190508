/*
 * Packs a MenuPlace into a GVariant tuple of a 64-bit integer and two strings, and unpacks it
 * again after checking the type.
 */
#include "platform/framework/ipc/menu_place.h"

#include <glib.h>

namespace ipc {
namespace {

constexpr char kFormat[] = "(xss)";

}  // namespace

GVariant* ToVariant(const MenuPlace& place) {
  return g_variant_new(kFormat, static_cast<gint64>(place.frame_id), place.frame_url.c_str(), place.selection.c_str());
}

bool FromVariant(GVariant* variant, MenuPlace& place) {
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE(kFormat)))
    return false;
  gint64 frame_id = 0;
  const char* frame_url = nullptr;
  const char* selection = nullptr;
  // "&s" borrows the strings from the variant; the assignments below copy them, so the place may
  // outlive it.
  g_variant_get(variant, "(x&s&s)", &frame_id, &frame_url, &selection);
  place.frame_id = frame_id;
  place.frame_url = frame_url;
  place.selection = selection;
  return true;
}

}  // namespace ipc
