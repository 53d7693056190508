// The application object: its delegate, its windows, the key window, the
// main menu and the run of the main loop. There is one per process, made on
// first use and never freed. Making it opens the display (display.h),
// forwards SIGTERM and SIGINT to it as terminate: on the main thread, and
// gives browsers their views.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/event.h"
#include "platform/desktop/menu.h"
#include "platform/desktop/responder.h"
#include "platform/desktop/window.h"

namespace platform::desktop {

// The application's delegate; it also takes the actions that reach the end
// of the application's responder chain.
class ApplicationDelegate : public Responder {};

class Application : public Responder {
 public:
  // The shared application; made as a plain Application when none exists.
  static Application* sharedApplication();
  // The shared application, or null while none has been made.
  static Application* currentApplication() { return shared_; }
  // The shared application made as a T when none exists; null when the
  // existing one is of another class.
  template <class T>
  static T* sharedApplicationOfClass() {
    if (!shared_)
      install(new T());
    return dynamic_cast<T*>(shared_);
  }

  // Not held: the delegate must outlive its time as the delegate.
  ApplicationDelegate* delegate() const { return delegate_; }
  void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

  // Every live window, oldest first; the key window, or null.
  const std::vector<Window*>& windows() const { return Window::liveWindows(); }
  Window* keyWindow() const { return Window::keyWindowSlot(); }

  // Every window but a borderless one shows the main menu as its menu bar.
  Menu* mainMenu() const { return main_menu_.get(); }
  void setMainMenu(CefRefPtr<Menu> menu);

  // Runs the main run loop until stop().
  void run();
  void stop();
  // Ends the application; by default it stops the main loop.
  virtual void terminate(void* sender);

  // Dispatches an event to its window (the key window when it names none).
  virtual void sendEvent(const Event& event);
  // Sends `action` to `target`, or along the responder chain without one.
  bool sendAction(const std::string& action, Responder* target, void* sender);
  // Responder: the application's own actions ("terminate:").
  bool tryToPerform(const std::string& action, void* sender) override;

  void activateIgnoringOtherApps(bool ignore_others);
  bool isActive() const { return active_; }
  // Hiding and unhiding post the application's notifications.
  void hide();
  void unhide();
  bool isHidden() const { return hidden_; }

  // Writes the application's name and version to the system log.
  void orderFrontStandardAboutPanel(void* sender);

  // Set by assistive applications (an attribute such as
  // "AXEnhancedUserInterface" with an integer value).
  virtual void accessibilitySetValue(int value, const std::string& attribute) { (void)value, (void)attribute; }

 protected:
  Application();
  ~Application() override = default;

 private:
  static void install(Application* application);
  static Application* shared_;

  ApplicationDelegate* delegate_ = nullptr;
  CefRefPtr<Menu> main_menu_;
  bool active_ = false;
  bool hidden_ = false;
};

}  // namespace platform::desktop
