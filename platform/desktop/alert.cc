#include "platform/desktop/alert.h"

#include <unistd.h>

#include <mutex>

namespace platform::desktop {
namespace {

struct Recording {
  std::mutex mutex;
  bool active = false;
  std::vector<Alert> alerts;
};

Recording& TheRecording() {
  static Recording* recording = new Recording();  // Lives as long as the process.
  return *recording;
}

void Record(const Alert& alert) {
  Recording& recording = TheRecording();
  std::lock_guard<std::mutex> lock(recording.mutex);
  if (recording.active)
    recording.alerts.push_back(alert);
}

std::string Describe(const Alert& alert) {
  std::string text = "alert: " + alert.messageText() + "\n" + alert.informativeText() + "\n";
  for (const std::string& title : alert.buttonTitles())
    text += "[" + title + "] ";
  return text + "\n";
}

}  // namespace

int Alert::runModal() const {
  const std::string text = Describe(*this);
  // One write, so alerts of several threads do not interleave.
  const ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
  Record(*this);
  return kAlertFirstButtonReturn;
}

AlertRecorder::AlertRecorder() {
  Recording& recording = TheRecording();
  std::lock_guard<std::mutex> lock(recording.mutex);
  recording.active = true;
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
