// The application's main menu as a GTK menu bar. Each window that shows the
// menu has a bar of its own; choosing an item sends its action, and an
// item's key equivalent is Control with that key.
#pragma once

#include <gtk/gtk.h>

#include "platform/desktop/menu.h"

namespace platform::desktop {

// A floating widget; the items' key equivalents go to `accelerators`.
GtkWidget* NewMenuBar(Menu* menu, GtkAccelGroup* accelerators);
// The height a bar of `menu` takes in a window; 0 without a menu or a
// display.
double MenuBarHeight(Menu* menu);

}  // namespace platform::desktop
