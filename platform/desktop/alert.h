// NSAlert on Linux: a modal GTK dialog on the main thread. Its texts also go
// to standard error, so that they are seen without a display too; without a
// display, or on another thread, the first button answers at once.
#pragma once

#include <string>
#include <vector>

namespace platform::desktop {

// The answer of runModal() for the first button; the next buttons answer
// the next numbers.
constexpr int kAlertFirstButtonReturn = 1000;

class Alert {
 public:
  void setMessageText(std::string text) { message_text_ = std::move(text); }
  void setInformativeText(std::string text) { informative_text_ = std::move(text); }
  void addButtonWithTitle(std::string title) { button_titles_.push_back(std::move(title)); }

  const std::string& messageText() const { return message_text_; }
  const std::string& informativeText() const { return informative_text_; }
  const std::vector<std::string>& buttonTitles() const { return button_titles_; }

  // Shows the alert and returns the pressed button once it is pressed. The
  // window manager's close counts as the first button.
  int runModal() const;

 private:
  std::string message_text_;
  std::string informative_text_;
  std::vector<std::string> button_titles_;
};

// For tests: keeps a copy of every alert that runs, on any thread, while it
// lives, and presses the button `answer` of each dialog as soon as the
// dialog is on the screen. One recorder at a time.
class AlertRecorder {
 public:
  explicit AlertRecorder(int answer = kAlertFirstButtonReturn);
  ~AlertRecorder();
  AlertRecorder(const AlertRecorder&) = delete;
  AlertRecorder& operator=(const AlertRecorder&) = delete;

  std::vector<Alert> alerts() const;
};

}  // namespace platform::desktop
