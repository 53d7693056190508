// The application object of the main application. Every orderly quit (the
// menu's quit item, SIGTERM, the page's window commands) arrives as
// terminate:, which stops the local server and closes every window; the
// process ends once the last window is gone.
#pragma once

#include <string>

#include "platform/desktop/application.h"

class ClientApplication : public platform::desktop::Application {
 public:
  // The shared application, made as a ClientApplication on first use.
  static ClientApplication* sharedApplication();

  // Read by the browser framework while it dispatches events.
  bool isHandlingSendEvent() const { return handlingSendEvent_; }
  void setHandlingSendEvent(bool handling_send_event) { handlingSendEvent_ = handling_send_event; }

  // Marks the dispatch as handling an event, also when it is left by an
  // exception.
  void sendEvent(const platform::desktop::Event& event) override;
  // Does not end the process by itself; harmless before the delegate is set
  // and when repeated.
  void terminate(void* sender) override;
  // VoiceOver's "AXEnhancedUserInterface" switches the browsers'
  // accessibility.
  void accessibilitySetValue(int value, const std::string& attribute) override;

 private:
  bool handlingSendEvent_ = false;
};
