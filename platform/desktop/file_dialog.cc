/*
 * Runs a file panel and reports its outcome through a callback. A request goes to the hook if one
 * is set, is dismissed if there is no display, and otherwise becomes a GTK dialog whose "response"
 * signal leads to the callback. In that last case RunFileDialog returns while the dialog is still
 * open, so the callback lives on the heap until Responded has run it and deletes it. The hook is
 * shared between threads and guarded by g_hook_mutex.
 */
#include "platform/desktop/file_dialog.h"

#include <gtk/gtk.h>

#include <mutex>

#include "platform/desktop/application.h"
#include "platform/desktop/display.h"

namespace platform::desktop {
namespace {

std::mutex g_hook_mutex;
FileDialogHook g_hook;

using Done = std::function<void(const FileDialogAnswer&)>;

GtkFileChooserAction ActionOf(FileDialogRequest::Kind kind) {
  switch (kind) {
    case FileDialogRequest::Kind::kSave:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case FileDialogRequest::Kind::kOpenFolder:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    // Opening several files uses the same action as opening one; NewChooser tells them apart with
    // select_multiple.
    default:
      return GTK_FILE_CHOOSER_ACTION_OPEN;
  }
}

// ".pdf" is an extension, anything with a slash a MIME type ("image/*").
void AddFilters(GtkFileChooser* chooser, const FileDialogRequest& request) {
  for (const std::string& accept : request.accept_filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, accept.c_str());
    if (accept.find('/') != std::string::npos)
      gtk_file_filter_add_mime_type(filter, accept.c_str());
    else
      gtk_file_filter_add_pattern(filter, ("*" + accept).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  // g_slist_nth gives null for an index past the end, for instance when there are no filters, and
  // the chooser's filter is then left alone.
  if (GSList* selected = g_slist_nth(filters, request.selected_accept_filter))
    gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(selected->data));
  // Frees the list cells; the filters stay with the chooser.
  g_slist_free(filters);
}

void SetDefaultPath(GtkFileChooser* chooser, const FileDialogRequest& request) {
  if (request.default_path.empty())
    return;
  gchar* folder = g_path_get_dirname(request.default_path.c_str());
  gchar* name = g_path_get_basename(request.default_path.c_str());
  // A bare "report.pdf" has the dirname ".", so the folder is set only from an absolute path:
  // "/home/a/report.pdf" gives "/home/a" and "report.pdf".
  if (g_path_is_absolute(request.default_path.c_str()))
    gtk_file_chooser_set_current_folder(chooser, folder);
  if (request.kind == FileDialogRequest::Kind::kSave)
    gtk_file_chooser_set_current_name(chooser, name);
  g_free(folder);
  g_free(name);
}

GtkWidget* NewChooser(const FileDialogRequest& request) {
  const bool saving = request.kind == FileDialogRequest::Kind::kSave;
  Application* application = Application::currentApplication();
  Window* key = application ? application->keyWindow() : nullptr;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.title.empty() ? nullptr : request.title.c_str(), key ? key->gtkWindow() : nullptr,
      ActionOf(request.kind), "_Cancel", GTK_RESPONSE_CANCEL, saving ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, request.kind == FileDialogRequest::Kind::kOpenMultiple);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving && request.overwrite_prompt);
  AddFilters(chooser, request);
  SetDefaultPath(chooser, request);
  return dialog;
}

FileDialogAnswer AnswerOf(GtkFileChooser* chooser, int response) {
  FileDialogAnswer answer;
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  const int selected = g_slist_index(filters, gtk_file_chooser_get_filter(chooser));
  g_slist_free(filters);
  // g_slist_index returns -1 when no listed filter is current, which becomes 0. This is filled in
  // before the response test, so a cancelled panel reports its filter too, with no paths.
  answer.selected_accept_filter = selected < 0 ? 0 : selected;
  if (response != GTK_RESPONSE_ACCEPT)
    return answer;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* name = names; name; name = name->next)
    answer.paths.push_back(static_cast<const char*>(name->data));
  g_slist_free_full(names, g_free);
  return answer;
}

void Responded(GtkDialog* dialog, gint response, gpointer done) {
  auto* pending = static_cast<Done*>(done);
  const FileDialogAnswer answer = AnswerOf(GTK_FILE_CHOOSER(dialog), response);
  // The answer had to be copied out first, because the chooser can't be read once destroyed.
  // Destroying it before the callback means the panel is already gone if the callback opens
  // another.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*pending)(answer);
  delete pending;
}

}  // namespace

void SetFileDialogHook(FileDialogHook hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_hook = std::move(hook);
}

void RunFileDialog(const FileDialogRequest& request, Done done) {
  FileDialogHook hook;
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    // Copied so that the hook runs without the lock and may itself call SetFileDialogHook, which
    // would otherwise deadlock.
    hook = g_hook;
  }
  if (hook) {
    done(hook(request));
    return;
  }
  if (!HasDisplay()) {
    FileDialogAnswer dismissed;
    dismissed.selected_accept_filter = request.selected_accept_filter;
    done(dismissed);
    return;
  }
  GtkWidget* dialog = NewChooser(request);
  g_signal_connect(dialog, "response", G_CALLBACK(Responded), new Done(std::move(done)));
  gtk_widget_show(dialog);
}

}  // namespace platform::desktop
