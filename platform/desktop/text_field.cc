/*
 * Keeps a string and a GtkEntry in step: the entry's changed signal copies typed text into the
 * string, setStringValue writes to both, and activation becomes performClick. Without a widget
 * only the string is kept.
 */
#include "platform/desktop/text_field.h"

#include <gtk/gtk.h>

namespace platform::desktop {

struct TextFieldEvents {
  static void Changed(GtkEditable* entry, gpointer field) {
    static_cast<TextField*>(field)->string_value_ = gtk_entry_get_text(GTK_ENTRY(entry));
  }
  static void Activate(GtkEntry*, gpointer field) { static_cast<TextField*>(field)->performClick(); }
};

TextField::TextField(const Rect& frame) : Control(frame) {
  if (!widget())
    return;
  setContentWidget(gtk_entry_new());
  g_signal_connect(contentWidget(), "changed", G_CALLBACK(TextFieldEvents::Changed), this);
  g_signal_connect(contentWidget(), "activate", G_CALLBACK(TextFieldEvents::Activate), this);
}

TextField::~TextField() {
  // The handlers hold a bare pointer to this field, so they must not outlast it.
  if (contentWidget())
    g_signal_handlers_disconnect_by_data(contentWidget(), this);
}

void TextField::setStringValue(std::string value) {
  string_value_ = std::move(value);
  if (contentWidget())
    gtk_entry_set_text(GTK_ENTRY(contentWidget()), string_value_.c_str());
}

}  // namespace platform::desktop
