// Printing through WebKit's print operation, which lays the page out for
// paper in the web process and hands it to a GTK printer. UI thread.
#pragma once

#include <functional>
#include <string>

#include "include/internal/cef_types_wrappers.h"

typedef struct _WebKitWebView WebKitWebView;

namespace cef_engine {

// Writes the page to the PDF file `path` through GTK's print-to-file
// printer; `done` hears once whether the file was written.
void PrintToPdf(WebKitWebView* web_view, const std::string& path, const CefPdfPrintSettings& settings,
                std::function<void(bool ok)> done);
// Runs the print dialog for the view's window (the main loop goes on
// meanwhile) and prints as the user chose.
void RunPrintDialog(WebKitWebView* web_view);
// Ends a print dialog of the view's window as cancelled.
void CancelPrintDialogs(WebKitWebView* web_view);

}  // namespace cef_engine
