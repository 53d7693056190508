/*
 * Binds the signals of one WebKitWebView to one BrowserImpl, whose raw pointer travels as the user
 * data of each handler. In handlers that return a gboolean, TRUE ends the emission, so the default
 * behaviour of WebKit or GTK does not run, while FALSE lets it go on. Key events pass through
 * twice: once before the web view's own handler and once after it, for what the page left unused.
 * Disconnecting finds the handlers by that same pointer, so both calls must be given the same
 * browser.
 */
#include "platform/framework/engine/web_view_signals.h"

#include <webkit2/webkit2.h>

#include "platform/framework/engine/browser_impl.h"
#include "platform/framework/ipc/user_message.h"

namespace cef_engine {
namespace {

// The cast back from void* holds only because ConnectWebViewSignals passes a BrowserImpl* itself,
// not a pointer to one of its bases or members.
BrowserImpl* Of(gpointer data) { return static_cast<BrowserImpl*>(data); }

// WebKit reports FINISHED after a failed load too, so OnLoadFinished can follow OnLoadFailed and
// does not by itself mean success.
void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer browser) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      Of(browser)->OnLoadStarted();
      break;
    case WEBKIT_LOAD_COMMITTED:
      Of(browser)->OnLoadCommitted();
      break;
    case WEBKIT_LOAD_FINISHED:
      Of(browser)->OnLoadFinished();
      break;
    // A redirect belongs to a load already reported as started, so the browser is not called for
    // it.
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error, gpointer browser) {
  Of(browser)->OnLoadFailed(failing_uri ? failing_uri : "", error);
  // TRUE keeps WebKit from replacing the page with its stock error page.
  return TRUE;
}

// The browser's answer goes straight back to WebKit. On FALSE, WebKit goes on to emit load-failed
// for the same address, so LoadFailed then runs as well; on TRUE it does not.
gboolean LoadFailedWithTlsErrors(WebKitWebView*, gchar* failing_uri, GTlsCertificate* certificate,
                                 GTlsCertificateFlags errors, gpointer browser) {
  return Of(browser)->OnCertificateError(failing_uri ? failing_uri : "", certificate, errors);
}

// Three kinds of decision arrive here. Navigations and new windows are only cancelled or left to
// WebKit, whereas a response gets its explicit answer from the browser.
gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer browser) {
  // Just these two types carry a WebKitNavigationPolicyDecision, so the type must be tested before
  // the cast below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    // True means the browser has taken the link over, so the view's own navigation must be dropped
    // or the page would open twice. On false, WebKit decides as usual, and a new window goes on to
    // the create signal.
    if (!Of(browser)->OnLinkOpenedAsTab(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION))
      return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return FALSE;
  // Each case settles the decision with exactly one of use, ignore or download before TRUE is
  // returned. A new ResponsePolicy value needs its own case, since the TRUE below also stops
  // WebKit's default answer.
  switch (Of(browser)->OnMainOrSubFrameResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
    case BrowserImpl::ResponsePolicy::kShow:
      webkit_policy_decision_use(decision);
      break;
    case BrowserImpl::ResponsePolicy::kIgnore:
      webkit_policy_decision_ignore(decision);
      break;
    case BrowserImpl::ResponsePolicy::kDownload:
      webkit_policy_decision_download(decision);
      break;
  }
  return TRUE;
}

// The returned widget becomes the web view of the new page; null means that no window opens.
// WebKit emits ready-to-show later on that new view, not on this one.
GtkWidget* Create(WebKitWebView*, WebKitNavigationAction* action, gpointer browser) {
  return Of(browser)->OnPopup(action);
}

void ReadyToShow(WebKitWebView*, gpointer browser) { Of(browser)->OnReadyToShow(); }

void Close(WebKitWebView*, gpointer browser) { Of(browser)->OnPageClose(); }

gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer browser) {
  Of(browser)->OnScriptDialog(dialog);
  // TRUE keeps WebKit from showing its own dialog. WebKit closes the dialog when this handler
  // returns unless a reference to it has been taken, so a later answer needs one.
  return TRUE;
}

// Whatever is neither a kill through the API nor a crash counts as abnormal; a process ended for
// exceeding its memory limit, for example, is reported as TS_ABNORMAL_TERMINATION.
void WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer browser) {
  Of(browser)->OnWebProcessTerminated(reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? TS_PROCESS_WAS_KILLED
                                      : reason == WEBKIT_WEB_PROCESS_CRASHED      ? TS_PROCESS_CRASHED
                                                                                  : TS_ABNORMAL_TERMINATION);
}

void TitleChanged(WebKitWebView* web_view, GParamSpec*, gpointer browser) {
  const char* title = webkit_web_view_get_title(web_view);
  // Null alone is held back. An empty title is passed on, unlike an empty address in UriChanged.
  if (title)
    Of(browser)->OnTitleChanged(title);
}

void UriChanged(WebKitWebView* web_view, GParamSpec*, gpointer browser) {
  const char* uri = webkit_web_view_get_uri(web_view);
  // WebKit forgets the address when the web process ends; nothing moved.
  if (uri && *uri)
    Of(browser)->OnUriChanged(uri);
}

// A message that FromUserMessage cannot turn into an ipc::Message is left to WebKit by returning
// FALSE; the browser sees converted messages only.
gboolean UserMessageReceived(WebKitWebView*, WebKitUserMessage* user_message, gpointer browser) {
  ipc::Message message;
  if (!ipc::FromUserMessage(user_message, message))
    return FALSE;
  Of(browser)->OnPageMessage(message);
  return TRUE;
}

// Serves both press and release. When the browser returns TRUE, the page never gets the key, and
// KeyEventLeftByPage is not called for it either.
gboolean KeyEvent(GtkWidget*, GdkEventKey* event, gpointer browser) { return Of(browser)->OnKeyBeforePage(*event); }

gboolean KeyEventLeftByPage(GtkWidget*, GdkEventKey* event, gpointer browser) {
  return Of(browser)->OnKeyLeftByPage(*event);
}

gboolean ContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit,
                     gpointer browser) {
  return Of(browser)->OnContextMenu(menu, event, hit);
}

void ContextMenuDismissed(WebKitWebView*, gpointer browser) { Of(browser)->OnContextMenuHidden(); }

// FALSE leaves the request to WebKit, which denies it by default.
gboolean PermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer browser) {
  return Of(browser)->OnPermissionRequest(request);
}

gboolean RunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer browser) {
  Of(browser)->OnRunFileChooser(request);
  // TRUE suppresses WebKit's own file dialog, so the request is answered through the browser
  // alone.
  return TRUE;
}

gboolean Focus(GtkWidget* widget, GtkDirectionType direction, gpointer browser) {
  // Asked to move the focus on while holding it: the page has passed the
  // last (or first) of its own elements.
  if (gtk_widget_has_focus(widget) && (direction == GTK_DIR_TAB_FORWARD || direction == GTK_DIR_TAB_BACKWARD))
    Of(browser)->OnFocusLeaving(direction == GTK_DIR_TAB_FORWARD);
  // FALSE lets GTK move the focus as usual; the browser is told of the move but does not block it
  // here.
  return FALSE;
}

// WebKit's own fullscreen window follows.
gboolean EnterFullscreen(WebKitWebView*, gpointer browser) {
  Of(browser)->OnFullscreenChanged(true);
  return FALSE;
}

gboolean LeaveFullscreen(WebKitWebView*, gpointer browser) {
  Of(browser)->OnFullscreenChanged(false);
  return FALSE;
}

// A refused drag goes no further than here: WebKit never sees it.
gboolean DragMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer browser) {
  if (!Of(browser)->IsDragRefused(context))
    return FALSE;
  // An action of 0 tells the drag's source that nothing can be dropped here.
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

// This signal has no return value that could end it, so a refused drag is stopped by name.
// Otherwise WebKit would hear the end of a drag whose motion it was never shown.
void DragLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer browser) {
  if (Of(browser)->IsDragRefused(context))
    g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean DragDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer browser) {
  if (!Of(browser)->IsDragRefused(context))
    return FALSE;
  // Handling the drop means having to finish it: the first FALSE reports failure, the second tells
  // the source not to delete its data.
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

// Also reached when something else destroys the widget, such as the container that holds it.
void Destroy(GtkWidget*, gpointer browser) { Of(browser)->OnWidgetDestroyed(); }

}  // namespace

// Call once for each pair: a second call would connect every handler again, and each signal would
// then reach the browser twice.
void ConnectWebViewSignals(WebKitWebView* web_view, BrowserImpl* browser) {
  g_signal_connect(web_view, "load-changed", G_CALLBACK(LoadChanged), browser);
  g_signal_connect(web_view, "load-failed", G_CALLBACK(LoadFailed), browser);
  g_signal_connect(web_view, "load-failed-with-tls-errors", G_CALLBACK(LoadFailedWithTlsErrors), browser);
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(DecidePolicy), browser);
  g_signal_connect(web_view, "create", G_CALLBACK(Create), browser);
  g_signal_connect(web_view, "ready-to-show", G_CALLBACK(ReadyToShow), browser);
  g_signal_connect(web_view, "close", G_CALLBACK(Close), browser);
  g_signal_connect(web_view, "script-dialog", G_CALLBACK(ScriptDialog), browser);
  g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(WebProcessTerminated), browser);
  g_signal_connect(web_view, "notify::title", G_CALLBACK(TitleChanged), browser);
  g_signal_connect(web_view, "notify::uri", G_CALLBACK(UriChanged), browser);
  g_signal_connect(web_view, "user-message-received", G_CALLBACK(UserMessageReceived), browser);
  g_signal_connect(web_view, "key-press-event", G_CALLBACK(KeyEvent), browser);
  g_signal_connect(web_view, "key-release-event", G_CALLBACK(KeyEvent), browser);
  // After the web view's own handler, which lets only the events its page
  // left alone go on.
  g_signal_connect_after(web_view, "key-press-event", G_CALLBACK(KeyEventLeftByPage), browser);
  g_signal_connect_after(web_view, "key-release-event", G_CALLBACK(KeyEventLeftByPage), browser);
  g_signal_connect(web_view, "context-menu", G_CALLBACK(ContextMenu), browser);
  g_signal_connect(web_view, "context-menu-dismissed", G_CALLBACK(ContextMenuDismissed), browser);
  g_signal_connect(web_view, "permission-request", G_CALLBACK(PermissionRequest), browser);
  g_signal_connect(web_view, "run-file-chooser", G_CALLBACK(RunFileChooser), browser);
  g_signal_connect(web_view, "focus", G_CALLBACK(Focus), browser);
  g_signal_connect(web_view, "enter-fullscreen", G_CALLBACK(EnterFullscreen), browser);
  g_signal_connect(web_view, "leave-fullscreen", G_CALLBACK(LeaveFullscreen), browser);
  g_signal_connect(web_view, "drag-motion", G_CALLBACK(DragMotion), browser);
  g_signal_connect(web_view, "drag-leave", G_CALLBACK(DragLeave), browser);
  g_signal_connect(web_view, "drag-drop", G_CALLBACK(DragDrop), browser);
  g_signal_connect(web_view, "destroy", G_CALLBACK(Destroy), browser);
}

// Removes every handler on the view whose user data is `browser`, including any connected
// elsewhere with that pointer, so a signal added above needs no change here.
void DisconnectWebViewSignals(WebKitWebView* web_view, BrowserImpl* browser) {
  g_signal_handlers_disconnect_by_data(web_view, browser);
}

}  // namespace cef_engine
