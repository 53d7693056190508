/*
 * Each render-process event that the framework reports is passed on to a set of delegates filled
 * once, in the constructor. Plain notifications reach every delegate. Events with a result stop at
 * the first delegate that gives a load handler or returns true, so later ones do not see them. The
 * order is that of the set, by address, and therefore no delegate may count on running before
 * another.
 */
#include "helper/client_app_renderer.h"

#include "helper/client_renderer.h"
#include "helper/performance_test.h"

namespace client {

// The delegates are given no pointer to this object here. No reference is held yet, and a
// temporary scoped_refptr to it would bring the count back to zero and delete it.
ClientAppRenderer::ClientAppRenderer() { CreateDelegates(delegates_); }

// A new renderer feature is added by a call here; each one inserts its own delegates into the set.
void ClientAppRenderer::CreateDelegates(DelegateSet& delegates) {
  renderer::CreateDelegates(delegates);
  performance_test::CreateDelegates(delegates);
}

// Passing this makes a counted reference for each call, so a delegate may keep the one it
// receives.
void ClientAppRenderer::OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) {
  for (const auto& delegate : delegates_)
    delegate->OnRenderThreadCreated(this, extra_info);
}

void ClientAppRenderer::OnWebKitInitialized() {
  for (const auto& delegate : delegates_)
    delegate->OnWebKitInitialized(this);
}

void ClientAppRenderer::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  for (const auto& delegate : delegates_)
    delegate->OnBrowserCreated(this, browser);
}

void ClientAppRenderer::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {
  for (const auto& delegate : delegates_)
    delegate->OnBrowserDestroyed(this, browser);
}

// Only one load handler can be returned, so if two delegates offer one, the first in the set wins
// and the other gets no load events.
CefRefPtr<CefLoadHandler> ClientAppRenderer::GetLoadHandler() {
  for (const auto& delegate : delegates_) {
    if (CefRefPtr<CefLoadHandler> handler = delegate->GetLoadHandler(this))
      return handler;
  }
  return nullptr;
}

// One true is enough to cancel the navigation, and the delegates behind it are not asked.
bool ClientAppRenderer::OnBeforeNavigation(CefRefPtr<CefBrowser> browser,
                                           CefRefPtr<CefFrame> frame,
                                           CefRefPtr<CefRequest> request,
                                           NavigationType navigation_type,
                                           bool is_redirect) {
  for (const auto& delegate : delegates_) {
    if (delegate->OnBeforeNavigation(this, browser, frame, request, navigation_type, is_redirect))
      return true;
  }
  return false;
}

void ClientAppRenderer::OnContextCreated(CefRefPtr<CefBrowser> browser,
                                         CefRefPtr<CefFrame> frame,
                                         CefRefPtr<CefV8Context> context) {
  for (const auto& delegate : delegates_)
    delegate->OnContextCreated(this, browser, frame, context);
}

// All delegates hear of the release, so each can drop what it holds for the context; a V8
// reference kept longer would keep the context alive.
void ClientAppRenderer::OnContextReleased(CefRefPtr<CefBrowser> browser,
                                          CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefV8Context> context) {
  for (const auto& delegate : delegates_)
    delegate->OnContextReleased(this, browser, frame, context);
}

void ClientAppRenderer::OnUncaughtException(CefRefPtr<CefBrowser> browser,
                                            CefRefPtr<CefFrame> frame,
                                            CefRefPtr<CefV8Context> context,
                                            CefRefPtr<CefV8Exception> exception,
                                            CefRefPtr<CefV8StackTrace> stackTrace) {
  for (const auto& delegate : delegates_)
    delegate->OnUncaughtException(this, browser, frame, context, exception, stackTrace);
}

void ClientAppRenderer::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser,
                                             CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefDOMNode> node) {
  for (const auto& delegate : delegates_)
    delegate->OnFocusedNodeChanged(this, browser, frame, node);
}

// A delegate should return true only for messages it knows, as true hides the message from the
// rest. False from all of them tells the framework that the message was not handled.
bool ClientAppRenderer::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                                 CefProcessId source_process,
                                                 CefRefPtr<CefProcessMessage> message) {
  for (const auto& delegate : delegates_) {
    if (delegate->OnProcessMessageReceived(this, browser, source_process, message))
      return true;
  }
  return false;
}

}  // namespace client
