// The GTK side of a view: a container that places each child widget that
// belongs to a view by that view's frame (Cocoa's bottom-left origin, flipped
// to GTK's top-left), and stretches every other child (a control's own
// widget, the browser engine's widget) over its whole area. It asks for no
// size of its own, so a window is as large as its frame says and never as
// large as what it holds.
#pragma once

#include <gtk/gtk.h>

namespace platform::desktop {

class View;

// A new container for `view`, with the one reference the caller owns.
GtkWidget* NewViewWidget(View* view);
// The view a container was made for; null for any other widget, and once the
// view has let its container go.
View* ViewOfWidget(GtkWidget* widget);
void ForgetView(GtkWidget* widget);

}  // namespace platform::desktop
