/*
 * Runs the life of the browsers from creation to close and carries their events to the window's
 * delegate. Framework callbacks arrive on its UI thread, while the delegate is used on the main
 * thread only, so each report goes through a method that posts itself across when needed. The
 * first browser brings the message router into being and the last one to close takes it down.
 * DevTools requests go the other way, to the UI thread.
 */
#include "shell/client_handler.h"

#include "include/cef_command_line.h"
#include "include/wrapper/cef_closure_task.h"
#include "shell/browser_view.h"
#include "shell/extension_util.h"
#include "shell/main_context.h"
#include "shell/main_message_loop.h"
#include "shell/message_handlers.h"
#include "shell/root_window_manager.h"
#include "shell/system_browser.h"
#include "shell/test_runner.h"

namespace client {
namespace {

// Has to match, letter for letter, the name that the renderer side sends.
const char kFocusedNodeChangedMessage[] = "ClientRenderer.FocusedNodeChanged";
const char kMouseCursorChangeDisabled[] = "mouse-cursor-change-disabled";

}  // namespace

// The resource manager is set up here, before any browser exists, because resource requests use it
// without a null check.
ClientHandler::ClientHandler(Delegate* delegate, bool osr_mode, const std::string& start_url)
    : osr_mode_(osr_mode), start_url_(start_url), delegate_(delegate) {
  resource_manager_ = new CefResourceManager();
  test_runner::SetupResourceManager(resource_manager_);
  cursor_change_disabled_ = CefCommandLine::GetGlobalCommandLine()->HasSwitch(kMouseCursorChangeDisabled);
}

ClientHandler::~ClientHandler() = default;

// The pattern for all methods that touch the delegate: the caller passes a closure that calls the
// same method again. Off the main thread the closure is posted and true tells the caller to
// return; on the second pass the thread is right, the result is false and the body runs.
bool ClientHandler::PostedToMainThread(const std::function<void()>& call) {
  if (MainMessageLoop::Get()->RunsTasksOnCurrentThread())
    return false;
  // The closures capture a bare `this`, so this reference is what keeps the object valid while the
  // task waits.
  CefRefPtr<ClientHandler> self(this);  // Kept until the call has run.
  MainMessageLoop::Get()->PostClosure([self, call] { call(); });
  return true;
}

void ClientHandler::DetachDelegate() {
  if (PostedToMainThread([this] { DetachDelegate(); }))
    return;
  // Reports still in the queue find null when they run, since they test the pointer then and not
  // when they were posted.
  delegate_ = nullptr;
}

bool ClientHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                             CefRefPtr<CefProcessMessage> message) {
  if (router_ && router_->OnProcessMessageReceived(browser, source_process, message))
    return true;
  // The focus message is only marked as handled; nothing else happens to it. Other unknown names
  // return false.
  return message->GetName() == kFocusedNodeChangedMessage;
}

bool ClientHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url,
                                  const CefString&, cef_window_open_disposition_t, bool, const CefPopupFeatures&,
                                  CefWindowInfo&, CefRefPtr<CefClient>&, CefBrowserSettings&, bool*) {
  // No page ever gets a window of this application: popups go to the
  // system's browser, web addresses only.
  OpenInSystemBrowser(target_url.ToString(), /*allow_mailto=*/false);
  // True cancels the popup, so the window info, client and settings parameters need no values.
  return true;
}

void ClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // Hidden from the start, so that no empty view shows before OnLoadEnd reveals it.
  SetBrowserViewHidden(host->GetWindowHandle(), true);
  ++browser_count_;
  // The router is shared by all browsers of this handler, so later ones find it in place.
  if (!router_)
    CreateRouter();
  if (cursor_change_disabled_)
    host->SetMouseCursorChangeDisabled(true);
  if (CefRefPtr<CefExtension> extension = host->GetExtension()) {
    // Extension browsers follow the size of their content, from 20 by 20 up to 1000 by 1000.
    host->SetAutoResizeEnabled(true, CefSize(20, 20), CefSize(1000, 1000));
    // An internal extension's files are served by the resource manager, which must know them
    // before they are requested.
    if (extension_util::IsInternalExtension(extension->GetPath()))
      extension_util::AddInternalExtensionToResourceManager(extension, resource_manager_);
  }
  NotifyBrowserCreated(browser);
}

bool ClientHandler::DoClose(CefRefPtr<CefBrowser> browser) {
  NotifyBrowserClosing(browser);
  // False lets the framework go on with its normal closing; the delegate has been told, or its
  // report is queued.
  return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  // Matches the increment in OnAfterCreated. With two browsers the first close leaves 1 and keeps
  // the router, the second reaches 0 and removes it.
  if (--browser_count_ == 0)
    DestroyRouter();
  NotifyBrowserClosed(browser);
}

void ClientHandler::CreateRouter() {
  router_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  test_runner::CreateMessageHandlers(query_handlers_);
  // False appends the handler, so queries are offered in the order of the vector.
  for (CefMessageRouterBrowserSide::Handler* handler : query_handlers_)
    router_->AddHandler(handler, false);
}

void ClientHandler::DestroyRouter() {
  for (CefMessageRouterBrowserSide::Handler* handler : query_handlers_) {
    // Removal comes before deletion because the router cancels the handler's open queries and
    // calls it while doing so.
    router_->RemoveHandler(handler);
    delete handler;
  }
  // The pointers are dangling now; clearing also lets a later CreateRouter start from an empty
  // list.
  query_handlers_.clear();
  router_ = nullptr;
}

void ClientHandler::ShowDevTools(CefRefPtr<CefBrowser> browser, const CefPoint& inspect_element_at) {
  // The posted closure holds references to both the handler and the browser, so neither can vanish
  // before it runs.
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<ClientHandler> self(this);
    CefPostTask(TID_UI, base::Closure([self, browser, inspect_element_at] {
      self->ShowDevTools(browser, inspect_element_at);
    }));
    return;
  }
  CefWindowInfo window_info;
  CefRefPtr<CefClient> client;
  CefBrowserSettings settings;
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // A window is prepared only when DevTools are not open yet. Otherwise the call below gets the
  // default values and applies to the tools already showing.
  if (!host->HasDevTools()) {
    // Passing on osr_mode_ gives the tools the same rendering mode as this handler's browsers.
    MainContext::Get()->GetRootWindowManager()->CreateRootWindowAsPopup(false, osr_mode_, CefPopupFeatures(),
                                                                        window_info, client, settings);
  }
  host->ShowDevTools(window_info, client, settings, inspect_element_at);
}

// Also the model for the methods below: change thread first, then test the delegate, as it may
// have been detached in the meantime.
void ClientHandler::NotifyBrowserCreated(CefRefPtr<CefBrowser> browser) {
  if (PostedToMainThread([this, browser] { NotifyBrowserCreated(browser); }))
    return;
  if (delegate_)
    delegate_->OnBrowserCreated(browser);
}

void ClientHandler::NotifyBrowserClosing(CefRefPtr<CefBrowser> browser) {
  if (PostedToMainThread([this, browser] { NotifyBrowserClosing(browser); }))
    return;
  if (delegate_)
    delegate_->OnBrowserClosing(browser);
}

void ClientHandler::NotifyBrowserClosed(CefRefPtr<CefBrowser> browser) {
  if (PostedToMainThread([this, browser] { NotifyBrowserClosed(browser); }))
    return;
  if (delegate_)
    delegate_->OnBrowserClosed(browser);
}

// The closure copies the string, as the caller's reference may be gone when the task runs.
void ClientHandler::NotifyAddress(const std::string& url) {
  if (PostedToMainThread([this, url] { NotifyAddress(url); }))
    return;
  if (delegate_)
    delegate_->OnSetAddress(url);
}

void ClientHandler::NotifyTitle(const std::string& title) {
  if (PostedToMainThread([this, title] { NotifyTitle(title); }))
    return;
  if (delegate_)
    delegate_->OnSetTitle(title);
}

void ClientHandler::NotifyFullscreen(bool fullscreen) {
  if (PostedToMainThread([this, fullscreen] { NotifyFullscreen(fullscreen); }))
    return;
  if (delegate_)
    delegate_->OnSetFullscreen(fullscreen);
}

void ClientHandler::NotifyAutoResize(const CefSize& new_size) {
  if (PostedToMainThread([this, new_size] { NotifyAutoResize(new_size); }))
    return;
  if (delegate_)
    delegate_->OnAutoResize(new_size);
}

void ClientHandler::NotifyLoadingState(bool is_loading, bool can_go_back, bool can_go_forward) {
  if (PostedToMainThread([this, is_loading, can_go_back,
                        can_go_forward] { NotifyLoadingState(is_loading, can_go_back, can_go_forward); }))
    return;
  if (delegate_)
    delegate_->OnSetLoadingState(is_loading, can_go_back, can_go_forward);
}

// The whole vector is copied into the closure for the same reason as the strings above.
void ClientHandler::NotifyDraggableRegions(const std::vector<CefDraggableRegion>& regions) {
  if (PostedToMainThread([this, regions] { NotifyDraggableRegions(regions); }))
    return;
  if (delegate_)
    delegate_->OnSetDraggableRegions(regions);
}

void ClientHandler::NotifyTakeFocus(bool next) {
  if (PostedToMainThread([this, next] { NotifyTakeFocus(next); }))
    return;
  if (delegate_)
    delegate_->OnTakeFocus(next);
}

}  // namespace client
