/*
 * Prints a web view through WebKit's print operation, either straight into a PDF file or by way of
 * the print dialog. An operation can outlast the call that starts it, so Watch ties it to an
 * Outcome on the heap: Failed only marks it, and Finished reports the result and frees both.
 * Finished must therefore run just once per operation, from the signal or, after a cancelled
 * dialog, by hand.
 */
#include "platform/framework/engine/print_operation.h"

#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

namespace cef_engine {
namespace {

// GTK's printer that writes files.
constexpr char kPrintToFile[] = "Print to File";
constexpr double kMicrometresPerMillimetre = 1000.0;

GtkPageSetup* PageSetupOf(const CefPdfPrintSettings& settings) {
  // Both sizes must be positive, or the paper is A4. They come in micrometres: 210000 becomes 210
  // mm.
  GtkPaperSize* paper = settings.page_width > 0 && settings.page_height > 0
                            ? gtk_paper_size_new_custom("custom", "custom",
                                                        settings.page_width / kMicrometresPerMillimetre,
                                                        settings.page_height / kMicrometresPerMillimetre, GTK_UNIT_MM)
                            : gtk_paper_size_new(GTK_PAPER_NAME_A4);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
  gtk_paper_size_free(paper);
  gtk_page_setup_set_orientation(setup,
                                 settings.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  // The default type keeps the paper's own margins, custom takes the caller's points, and every
  // other type sets all four to zero.
  if (settings.margin_type != PDF_PRINT_MARGIN_DEFAULT) {
    const bool custom = settings.margin_type == PDF_PRINT_MARGIN_CUSTOM;
    gtk_page_setup_set_top_margin(setup, custom ? settings.margin_top : 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, custom ? settings.margin_right : 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, custom ? settings.margin_bottom : 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(setup, custom ? settings.margin_left : 0, GTK_UNIT_POINTS);
  }
  return setup;
}

GtkPrintSettings* FileSettingsOf(const std::string& path) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, kPrintToFile);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  // g_filename_to_uri accepts absolute paths only; a relative one is resolved against the current
  // directory.
  char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  g_free(absolute);
  return settings;
}

// What an operation owes its caller until WebKit says it has finished.
struct Outcome {
  std::function<void(bool)> done;
  bool failed = false;
};

void Failed(WebKitPrintOperation*, GError*, gpointer outcome) { static_cast<Outcome*>(outcome)->failed = true; }

// WebKit is done with the operation, after a failure too.
void Finished(WebKitPrintOperation* operation, gpointer data) {
  auto* outcome = static_cast<Outcome*>(data);
  // Goes first, so that no handler is left holding the outcome deleted below.
  g_signal_handlers_disconnect_by_data(operation, outcome);
  if (outcome->done)
    outcome->done(!outcome->failed);
  delete outcome;
  g_object_unref(operation);
}

// Takes the operation's reference until it has finished.
Outcome* Watch(WebKitPrintOperation* operation, std::function<void(bool)> done) {
  auto* outcome = new Outcome{std::move(done)};
  g_signal_connect(operation, "failed", G_CALLBACK(Failed), outcome);
  g_signal_connect(operation, "finished", G_CALLBACK(Finished), outcome);
  return outcome;
}

GtkWindow* WindowOf(WebKitWebView* web_view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(web_view));
  // For a view outside any window GTK returns the topmost widget there is, which must not be cast
  // to a window.
  return gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

}  // namespace

void PrintToPdf(WebKitWebView* web_view, const std::string& path, const CefPdfPrintSettings& settings,
                std::function<void(bool)> done) {
  WebKitPrintOperation* operation = webkit_print_operation_new(web_view);
  GtkPrintSettings* print_settings = FileSettingsOf(path);
  GtkPageSetup* page_setup = PageSetupOf(settings);
  webkit_print_operation_set_print_settings(operation, print_settings);
  webkit_print_operation_set_page_setup(operation, page_setup);
  g_object_unref(print_settings);
  g_object_unref(page_setup);
  // Watched before printing starts, so that neither signal can be missed; from here on Finished
  // releases the operation.
  Watch(operation, std::move(done));
  webkit_print_operation_print(operation);
}

void RunPrintDialog(WebKitWebView* web_view) {
  WebKitPrintOperation* operation = webkit_print_operation_new(web_view);
  // No callback, as nobody waits for the dialog's result. After an answer other than cancel the
  // outcome may already be deleted, so it is not touched again.
  Outcome* outcome = Watch(operation, nullptr);
  // WebKit's dialog runs a loop of its own until it is answered; nothing
  // is printed after a cancel, and nothing more is heard.
  if (webkit_print_operation_run_dialog(operation, WindowOf(web_view)) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    Finished(operation, outcome);
}

// The response ends the dialog's nested loop, so RunPrintDialog comes back with a cancel and
// releases its operation.
void CancelPrintDialogs(WebKitWebView* web_view) {
  GtkWindow* window = WindowOf(web_view);
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* toplevel = toplevels; toplevel; toplevel = toplevel->next) {
    // Without the check for a window, a view that has none would match any print dialog without a
    // parent, both being null.
    if (GTK_IS_PRINT_UNIX_DIALOG(toplevel->data) && window &&
        gtk_window_get_transient_for(GTK_WINDOW(toplevel->data)) == window)
      gtk_dialog_response(GTK_DIALOG(toplevel->data), GTK_RESPONSE_CANCEL);
  }
  g_list_free(toplevels);
}

}  // namespace cef_engine
