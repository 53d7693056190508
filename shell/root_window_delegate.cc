/*
 * Ties a native window to its RootWindowMac and lives on its own reference until the window
 * closes. Window and application events become focus, hide and show calls on the browser window
 * while there is one, and the navigation bar's controls arrive by action name through
 * tryToPerform. Closing takes two steps: windowShouldClose schedules cleanup, which gives back the
 * printer hook, detaches from the window, tells the root window and drops the self-reference, in
 * that order.
 */
#include "shell/root_window_delegate.h"

#include "platform/desktop/log.h"
#include "platform/desktop/notification_center.h"
#include "platform/desktop/perform_on_main.h"
#include "platform/desktop/text_field.h"
#include "platform/desktop/url.h"
#include "services/usb/print_manger.h"
#include "shell/printer_state_hook.h"
#include "shell/root_window_mac.h"

using platform::desktop::NotificationCenter;
using platform::desktop::Window;

namespace {

// An address typed without a scheme is a web address.
std::string AddressToLoad(const std::string& typed) {
  const std::optional<platform::desktop::URL> url = platform::desktop::URLWithString(typed);
  // Only text that parses as a URL with an empty scheme gets the prefix; text that has a scheme,
  // or does not parse at all, is loaded as typed.
  return url && url->scheme.empty() ? "http://" + typed : typed;
}

}  // namespace

RootWindowDelegate::RootWindowDelegate(Window* window, client::RootWindowMac* root_window)
    : window_(window), root_window_(root_window) {
  // Here, not among the initialisers: the reference count comes after self_.
  self_ = this;
  window_->setDelegate(this);
  NotificationCenter* center = NotificationCenter::defaultCenter();
  // The three observers capture a bare this pointer, so the destructor has to remove them before
  // the object is gone.
  center->addObserver(this, platform::desktop::kApplicationDidHideNotification,
                      [this](const platform::desktop::Notification&) { applicationDidHide(); });
  center->addObserver(this, platform::desktop::kApplicationDidUnhideNotification,
                      [this](const platform::desktop::Notification&) { applicationDidUnhide(); });
  center->addObserver(this, platform::desktop::kApplicationDidFinishRestoringWindowsNotification,
                      [this](const platform::desktop::Notification&) { applicationDidRestore(); });
  // The hook is in place before the scanning thread can report anything.
  client::TakePrinterStateHook(root_window_);
  client::Print::PrintManger::GetInstance()->StartScanning();
}

RootWindowDelegate::~RootWindowDelegate() { NotificationCenter::defaultCenter()->removeObserver(this); }

void RootWindowDelegate::goBack(void*) {
  if (CefRefPtr<CefBrowser> browser = root_window_->GetBrowser())
    browser->GoBack();
}

void RootWindowDelegate::goForward(void*) {
  if (CefRefPtr<CefBrowser> browser = root_window_->GetBrowser())
    browser->GoForward();
}

void RootWindowDelegate::reload(void*) {
  if (CefRefPtr<CefBrowser> browser = root_window_->GetBrowser())
    browser->Reload();
}

void RootWindowDelegate::stopLoading(void*) {
  if (CefRefPtr<CefBrowser> browser = root_window_->GetBrowser())
    browser->StopLoad();
}

void RootWindowDelegate::takeURLStringValueFrom(void* sender) {
  CefRefPtr<CefBrowser> browser = root_window_->GetBrowser();
  // A void pointer cannot be cast dynamically, so the sender is first taken as a Control; callers
  // must therefore pass a Control pointer. Anything but a text field is then ignored.
  const auto* field = dynamic_cast<platform::desktop::TextField*>(static_cast<platform::desktop::Control*>(sender));
  if (!browser || !field)
    return;
  if (CefRefPtr<CefFrame> frame = browser->GetMainFrame())
    frame->LoadURL(AddressToLoad(field->stringValue()));
}

bool RootWindowDelegate::tryToPerform(const std::string& action, void* sender) {
  using Action = void (RootWindowDelegate::*)(void*);
  // These names must match the action strings that BuildNavigationBar gives its controls; a name
  // missing here makes the lookup return false and nothing runs.
  static const std::pair<const char*, Action> kActions[] = {
      {"goBack:", &RootWindowDelegate::goBack},
      {"goForward:", &RootWindowDelegate::goForward},
      {"reload:", &RootWindowDelegate::reload},
      {"stopLoading:", &RootWindowDelegate::stopLoading},
      {"takeURLStringValueFrom:", &RootWindowDelegate::takeURLStringValueFrom},
  };
  for (const auto& [name, method] : kActions) {
    if (action == name) {
      (this->*method)(sender);
      return true;
    }
  }
  return false;
}

void RootWindowDelegate::windowDidBecomeKey(Window*) {
  if (client::BrowserWindow* browser_window = root_window_->browser_window())
    browser_window->SetFocus(true);
  root_window_->delegate()->OnRootWindowActivated(root_window_);
}

void RootWindowDelegate::windowDidResignKey(Window*) {
  if (client::BrowserWindow* browser_window = root_window_->browser_window())
    browser_window->SetFocus(false);
}

void RootWindowDelegate::windowDidMiniaturize(Window*) {
  if (client::BrowserWindow* browser_window = root_window_->browser_window())
    browser_window->Hide();
}

void RootWindowDelegate::windowDidDeminiaturize(Window*) {
  if (client::BrowserWindow* browser_window = root_window_->browser_window())
    browser_window->Show();
}

void RootWindowDelegate::applicationDidHide() {
  client::BrowserWindow* browser_window = root_window_->browser_window();
  // A minimized window had its browser hidden by windowDidMiniaturize already, and
  // windowDidDeminiaturize will show it again, so application hide and unhide leave it alone.
  if (!window_->isMiniaturized() && browser_window)
    browser_window->Hide();
}

void RootWindowDelegate::applicationDidUnhide() {
  client::BrowserWindow* browser_window = root_window_->browser_window();
  if (!window_->isMiniaturized() && browser_window)
    browser_window->Show();
}

void RootWindowDelegate::applicationDidRestore() { platform::desktop::Log("============="); }

bool RootWindowDelegate::windowShouldClose(Window* window) {
  client::BrowserWindow* browser_window = root_window_->browser_window();
  if (!force_close_ && browser_window && browser_window->IsClosing())
    return false;
  // A second request before the clean-up has run finds it already on its way.
  if (cleanup_scheduled_)
    return true;
  cleanup_scheduled_ = true;
  // The closure owns a reference to the delegate and to the window, so both still exist when the
  // clean-up runs, even if everyone else has let go of them by then.
  CefRefPtr<RootWindowDelegate> self(this);
  CefRefPtr<Window> held(window);
  platform::desktop::PerformOnMainThread([self, held] { self->cleanup(held.get()); });
  return true;
}

void RootWindowDelegate::cleanup(Window* window) {
  // The hook goes back first, while the root window is certain to exist.
  client::HandBackPrinterStateHook(root_window_);
  window->setDelegate(nullptr);
  // May delete the root window: nothing touches it afterwards.
  root_window_->OnNativeWindowCleanedUp();
  root_window_ = nullptr;
  // The closure that called this still holds a reference, so the delegate is not deleted in the
  // middle of its own method.
  self_ = nullptr;
}
