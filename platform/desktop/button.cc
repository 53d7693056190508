/*
 * Backs the button with a GtkButton when the view has a widget; otherwise only the title is kept.
 */
#include "platform/desktop/button.h"

#include <gtk/gtk.h>

namespace platform::desktop {
namespace {

void Clicked(GtkButton*, gpointer button) { static_cast<Button*>(button)->performClick(); }

}  // namespace

Button::Button(const Rect& frame) : Control(frame) {
  if (!widget())
    return;
  setContentWidget(gtk_button_new());
  g_signal_connect(contentWidget(), "clicked", G_CALLBACK(Clicked), this);
}

Button::~Button() {
  // The signal holds a bare pointer to this object, so it is disconnected in case GTK keeps the
  // widget longer.
  if (contentWidget())
    g_signal_handlers_disconnect_by_data(contentWidget(), this);
}

void Button::setTitle(std::string title) {
  title_ = std::move(title);
  if (contentWidget())
    gtk_button_set_label(GTK_BUTTON(contentWidget()), title_.c_str());
}

}  // namespace platform::desktop
