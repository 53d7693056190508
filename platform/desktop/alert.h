// NSAlert on Linux: there is no screen to show it on, so running an alert
// writes its texts to standard error and answers as if the first button had
// been pressed.
#pragma once

#include <string>
#include <vector>

namespace platform::desktop {

// The answer of runModal() for the first button.
constexpr int kAlertFirstButtonReturn = 1000;

class Alert {
 public:
  void setMessageText(std::string text) { message_text_ = std::move(text); }
  void setInformativeText(std::string text) { informative_text_ = std::move(text); }
  void addButtonWithTitle(std::string title) { button_titles_.push_back(std::move(title)); }

  const std::string& messageText() const { return message_text_; }
  const std::string& informativeText() const { return informative_text_; }
  const std::vector<std::string>& buttonTitles() const { return button_titles_; }

  // Shows the alert on the calling thread and returns the pressed button:
  // always kAlertFirstButtonReturn here.
  int runModal() const;

 private:
  std::string message_text_;
  std::string informative_text_;
  std::vector<std::string> button_titles_;
};

// For tests: keeps a copy of every alert that runs, on any thread, while it
// lives. One recorder at a time.
class AlertRecorder {
 public:
  AlertRecorder();
  ~AlertRecorder();
  AlertRecorder(const AlertRecorder&) = delete;
  AlertRecorder& operator=(const AlertRecorder&) = delete;

  std::vector<Alert> alerts() const;
};

}  // namespace platform::desktop
