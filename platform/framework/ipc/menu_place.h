// What the renderer adds to a context menu for the browser process, through
// WebKit's user data of the menu: the frame under the pointer and the text
// selected in it.
#pragma once

#include <cstdint>
#include <string>

typedef struct _GVariant GVariant;

namespace ipc {

struct MenuPlace {
  int64_t frame_id = 0;
  std::string frame_url;
  std::string selection;
};

// A new floating GVariant.
GVariant* ToVariant(const MenuPlace& place);
// False when `variant` is null or does not hold a place.
bool FromVariant(GVariant* variant, MenuPlace& place);

}  // namespace ipc
