/*
 * Keeps the process's one application object and routes events, actions and menu changes from it
 * to windows and the delegate. Running and stopping are left to the main run loop, so terminate()
 * merely makes run() return.
 */
#include "platform/desktop/application.h"

#include "platform/desktop/browser_view.h"
#include "platform/desktop/bundle.h"
#include "platform/desktop/display.h"
#include "platform/desktop/log.h"
#include "platform/desktop/notification_center.h"
#include "platform/desktop/termination_signals.h"
#include "platform/runloop/run_loop.h"

namespace platform::desktop {

Application* Application::shared_ = nullptr;

Application::Application() {
  // The result is not needed here; the call is made for its effect of opening the display, which
  // works on the main thread only.
  HasDisplay();
  InstallBrowserViews();
  ForwardTerminationSignals();
}

void Application::install(Application* application) { shared_ = application; }

Application* Application::sharedApplication() { return sharedApplicationOfClass<Application>(); }

void Application::setMainMenu(CefRefPtr<Menu> menu) {
  // Stored first, so a window that asks for mainMenu() while being told gets the new one.
  main_menu_ = menu;
  for (Window* window : Window::liveWindows())
    window->mainMenuDidChange();
}

void Application::run() { RunLoop::Main()->Run(); }

void Application::stop() { RunLoop::Main()->Quit(); }

void Application::terminate(void* sender) {
  (void)sender;
  stop();
}

void Application::sendEvent(const Event& event) {
  Window* window = event.window ? event.window : keyWindow();
  if (window)
    window->sendEvent(event);
}

bool Application::sendAction(const std::string& action, Responder* target, void* sender) {
  // A given target's answer is final. Without one the application tries first, then the delegate.
  if (target)
    return target->tryToPerform(action, sender);
  if (tryToPerform(action, sender))
    return true;
  return delegate_ && delegate_->tryToPerform(action, sender);
}

bool Application::tryToPerform(const std::string& action, void* sender) {
  if (action != "terminate:")
    return false;
  // Virtual, so a subclass's own terminate() handles the action.
  terminate(sender);
  return true;
}

void Application::activateIgnoringOtherApps(bool ignore_others) {
  (void)ignore_others;
  active_ = true;
}

void Application::hide() {
  if (hidden_)
    return;
  // Set before posting, so observers already see the new state; a repeated call posts nothing.
  hidden_ = true;
  NotificationCenter::defaultCenter()->postNotification(kApplicationDidHideNotification, this);
}

void Application::unhide() {
  if (!hidden_)
    return;
  hidden_ = false;
  NotificationCenter::defaultCenter()->postNotification(kApplicationDidUnhideNotification, this);
}

void Application::orderFrontStandardAboutPanel(void* sender) {
  (void)sender;
  Log(InfoPlistValue("CFBundleName") + " " + InfoPlistValue("CFBundleShortVersionString"));
}

}  // namespace platform::desktop
