/*
 * Runs an alert by writing its text to standard error, copying it to an active recording and then,
 * where possible, blocking in a GTK dialog until a response comes. Button numbers double as GTK
 * response ids, so a press needs no translation. The recording is one process-wide state behind a
 * mutex, which is released before the dialog runs, so other threads can still record meanwhile.
 */
#include "platform/desktop/alert.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#include "platform/desktop/application.h"
#include "platform/desktop/display.h"
#include "platform/runloop/run_loop.h"

namespace platform::desktop {
namespace {

// The mutex guards the other three fields. AlertRecorder objects hold no state of their own: they
// only switch this one on and off.
struct Recording {
  std::mutex mutex;
  bool active = false;
  int answer = kAlertFirstButtonReturn;
  std::vector<Alert> alerts;
};

Recording& TheRecording() {
  static Recording* recording = new Recording();  // Lives as long as the process.
  return *recording;
}

// The recorder's answer while one records.
std::optional<int> Record(const Alert& alert) {
  Recording& recording = TheRecording();
  std::lock_guard<std::mutex> lock(recording.mutex);
  if (!recording.active)
    return std::nullopt;
  recording.alerts.push_back(alert);
  return recording.answer;
}

std::string Describe(const Alert& alert) {
  std::string text = "alert: " + alert.messageText() + "\n" + alert.informativeText() + "\n";
  for (const std::string& title : alert.buttonTitles())
    text += "[" + title + "] ";
  return text + "\n";
}

// Null, which gives a dialog without a parent, while no application exists or no window is key.
// Asking for currentApplication() keeps an alert from creating the application.
GtkWindow* KeyGtkWindow() {
  Application* application = Application::currentApplication();
  Window* key = application ? application->keyWindow() : nullptr;
  return key ? key->gtkWindow() : nullptr;
}

GtkWidget* NewDialog(const Alert& alert) {
  // The text goes through "%s", so a percent sign in it is shown and not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(KeyGtkWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE,
                                             "%s", alert.messageText().c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), alert.messageText().c_str());
  if (!alert.informativeText().empty()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert.informativeText().c_str());
  }
  // An alert without buttons has an OK button, as NSAlert has.
  std::vector<std::string> titles = alert.buttonTitles();
  if (titles.empty())
    titles.push_back("OK");
  // The ids count up from 1000: the third button answers 1002.
  for (size_t i = 0; i < titles.size(); ++i)
    gtk_dialog_add_button(GTK_DIALOG(dialog), titles[i].c_str(), kAlertFirstButtonReturn + static_cast<int>(i));
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kAlertFirstButtonReturn);
  return dialog;
}

// gtk_dialog_run must be listening before a response is sent, so the press waits for the map
// event, which arrives inside its loop.
void PressWhenShown(GtkWidget* dialog, int answer) {
  g_signal_connect(dialog, "map-event", G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer pressed) -> gboolean {
                     gtk_dialog_response(GTK_DIALOG(shown), GPOINTER_TO_INT(pressed));
                     return FALSE;
                   }),
                   GINT_TO_POINTER(answer));
}

int RunDialog(const Alert& alert, std::optional<int> recorder_answer) {
  GtkWidget* dialog = NewDialog(alert);
  if (recorder_answer)
    PressWhenShown(dialog, *recorder_answer);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  const int buttons = static_cast<int>(alert.buttonTitles().size());
  // GTK's own responses are negative: closing the window gives -4, which becomes 1000. With two
  // buttons only 1000 and 1001 pass; max() counts the OK button added to an alert without any.
  if (response < kAlertFirstButtonReturn || response >= kAlertFirstButtonReturn + std::max(buttons, 1))
    return kAlertFirstButtonReturn;
  return response;
}

}  // namespace

int Alert::runModal() const {
  const std::string text = Describe(*this);
  // One write, so alerts of several threads do not interleave.
  const ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
  // Recorded before the checks below, so alerts that show no dialog are kept too.
  const std::optional<int> recorder_answer = Record(*this);
  if (!RunLoop::Main()->RunsTasksOnCurrentThread() || !HasDisplay())
    return kAlertFirstButtonReturn;
  return RunDialog(*this, recorder_answer);
}

AlertRecorder::AlertRecorder(int answer) {
  Recording& recording = TheRecording();
  std::lock_guard<std::mutex> lock(recording.mutex);
  recording.active = true;
  recording.answer = answer;
  recording.alerts.clear();
}

AlertRecorder::~AlertRecorder() {
  Recording& recording = TheRecording();
  std::lock_guard<std::mutex> lock(recording.mutex);
  recording.active = false;
  recording.alerts.clear();
}

std::vector<Alert> AlertRecorder::alerts() const {
  Recording& recording = TheRecording();
  std::lock_guard<std::mutex> lock(recording.mutex);
  return recording.alerts;
}

}  // namespace platform::desktop
