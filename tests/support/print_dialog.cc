/*
 * A repeating GLib timer looks for a visible print dialog and answers it from within the dialog's
 * own loop, where the code that opened it is still waiting. Cancelling takes one look. Printing
 * takes at least two unless the file printer is already selected: one to apply the settings, a
 * later one to find the printer selected and respond.
 */
#include "tests/support/print_dialog.h"

#include <gtk/gtkunixprint.h>

namespace test_support {
namespace {

constexpr unsigned kLookIntervalMs = 20;

GtkPrintUnixDialog* ShownDialog() {
  GtkPrintUnixDialog* shown = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window && !shown; window = window->next) {
    if (GTK_IS_PRINT_UNIX_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data)))
      shown = GTK_PRINT_UNIX_DIALOG(window->data);
  }
  // Only the list is the caller's to free; the windows in it are not.
  g_list_free(windows);
  return shown;
}

}  // namespace

PrintDialogAnswer::PrintDialogAnswer(std::string pdf_path) : pdf_path_(std::move(pdf_path)) {
  source_ = g_timeout_add(kLookIntervalMs, reinterpret_cast<GSourceFunc>(Look), this);
}

PrintDialogAnswer::~PrintDialogAnswer() {
  // The timer holds a plain pointer to this object, so it must go first. After an answer source_
  // is 0, because GLib has already dropped the source.
  if (source_)
    g_source_remove(source_);
}

int PrintDialogAnswer::Look(void* data) {
  auto* self = static_cast<PrintDialogAnswer*>(data);
  GtkPrintUnixDialog* dialog = ShownDialog();
  if (!dialog)
    return G_SOURCE_CONTINUE;
  if (self->pdf_path_.empty()) {
    // The parent is read before the response, which may lead to the dialog's destruction.
    self->parent_ = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    self->answered_ = true;
    self->source_ = 0;
    return G_SOURCE_REMOVE;
  }
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  if (!printer || g_strcmp0(gtk_printer_get_name(printer), "Print to File") != 0) {
    // The printer is chosen by name once the dialog knows its printers.
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    // The path must be absolute, since g_filename_to_uri gives null for a relative one.
    char* uri = g_filename_to_uri(self->pdf_path_.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    gtk_print_unix_dialog_set_settings(dialog, settings);
    g_object_unref(settings);
    return G_SOURCE_CONTINUE;
  }
  self->parent_ = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  self->answered_ = true;
  self->source_ = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace test_support
