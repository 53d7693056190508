/*
 * Adapts the platform's application object to the browser framework and to the local server. Event
 * dispatch is wrapped in a flag, a quit request stops the server before the windows are asked to
 * close, and an accessibility change is passed to the delegate before the base class sees it.
 */
#include "shell/client_application.h"

#include "services/server/MServer.h"
#include "shell/client_app_delegate.h"

ClientApplication* ClientApplication::sharedApplication() {
  return sharedApplicationOfClass<ClientApplication>();
}

void ClientApplication::sendEvent(const platform::desktop::Event& event) {
  // Puts back the earlier value instead of plain false, so that a nested dispatch does not clear
  // the flag while the outer one is still running.
  struct Restore {
    ClientApplication* application;
    bool was_handling;
    ~Restore() { application->setHandlingSendEvent(was_handling); }
  } restore{this, isHandlingSendEvent()};
  setHandlingSendEvent(true);
  Application::sendEvent(event);
}

void ClientApplication::terminate(void*) {
  // The cast gives null for a missing or different delegate; the server is stopped all the same.
  auto* delegate = dynamic_cast<ClientAppDelegate*>(this->delegate());
  StopServer();
  if (delegate)
    delegate->tryToTerminateApplication(this);
}

void ClientApplication::accessibilitySetValue(int value, const std::string& attribute) {
  if (attribute == "AXEnhancedUserInterface") {
    // Only the value 1 switches accessibility on; every other value switches it off.
    if (auto* delegate = dynamic_cast<ClientAppDelegate*>(this->delegate()))
      delegate->enableAccessibility(value == 1);
  }
  Application::accessibilitySetValue(value, attribute);
}
