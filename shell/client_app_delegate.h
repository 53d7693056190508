// The application delegate: builds the menu and the first window, ends the
// application on request and runs the test menu's commands on the key
// window's browser.
#pragma once

#include <string>

#include "platform/desktop/application.h"

class ClientAppDelegate : public platform::desktop::ApplicationDelegate {
 public:
  // Neither value changes anything.
  ClientAppDelegate(bool with_controls, bool with_osr);

  // Loads the menu, becomes the application's delegate, copies the font and
  // opens the main window on the local server's `port`.
  void createApplication(int port);
  // Closes every window.
  void tryToTerminateApplication(platform::desktop::Application* application);
  void orderFrontStandardAboutPanel(void* sender);
  // Runs a test-menu command on the key window's browser, if there is one.
  void testsItemSelected(int command_id);
  void enableAccessibility(bool enable);

  // The menu's actions: the test commands and the about panel.
  bool tryToPerform(const std::string& action, void* sender) override;
};
