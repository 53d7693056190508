// A browser as its renderer sees it: one WebKit page, its frames and the
// messages to and from the browser process. Renderer thread only; calls
// from other threads do nothing.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <map>
#include <thread>

#include "include/cef_browser.h"
#include "include/cef_dom.h"
#include "platform/framework/ipc/message.h"

typedef struct _WebKitConsoleMessage WebKitConsoleMessage;
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitWebHitTestResult WebKitWebHitTestResult;
typedef struct _WebKitFrame WebKitFrame;
typedef struct _WebKitURIRequest WebKitURIRequest;
typedef struct _WebKitURIResponse WebKitURIResponse;
typedef struct _WebKitUserMessage WebKitUserMessage;
typedef struct _WebKitWebPage WebKitWebPage;
typedef struct _GObject GObject;

namespace cef_internal {

class RendererFrame;

class RendererBrowser : public CefBrowser {
 public:
  explicit RendererBrowser(WebKitWebPage* page);
  ~RendererBrowser() override;

  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  // History belongs to the browser process; a renderer cannot walk it.
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override;
  void ReloadIgnoreCache() override { Reload(); }
  void StopLoad() override {}
  int GetIdentifier() override { return identifier_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == identifier_; }
  // WebKit does not tell a web process which of its pages are popups.
  bool IsPopup() override { return false; }
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
  size_t GetFrameCount() override;
  void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
  // Only to PID_BROWSER.
  bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  bool OnRendererThread() const { return std::this_thread::get_id() == thread_ && page_; }
  // To the browser process, in order.
  void Send(const ipc::Message& message);

  // WebKit cleared the window object of one of the page's frames for a new
  // document.
  void OnWindowObjectCleared(WebKitFrame* frame);
  // The focus moved in `frame`, to `node` or to nothing.
  void OnFocusChanged(CefRefPtr<RendererFrame> frame, CefRefPtr<CefDOMNode> node);
  // A sub-frame left the page.
  void RemoveFrame(int64_t identifier);
  // The frame among this page's whose script context has `window` as its
  // window; null when none has.
  CefRefPtr<RendererFrame> FrameWithWindow(JSContextRef ctx, JSValueRef window);

 private:
  // WebKit's signals.
  static int UserMessageReceived(WebKitWebPage* page, WebKitUserMessage* message, void* self);
  static int SendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected, void* self);
  static void ConsoleMessageSent(WebKitWebPage* page, WebKitConsoleMessage* message, void* self);
  static int ContextMenu(WebKitWebPage* page, WebKitContextMenu* menu, WebKitWebHitTestResult* hit, void* self);
  static void PageGone(void* self, GObject* page);

  void OnMessage(const ipc::Message& message, WebKitUserMessage* user_message);
  // Tells the browser process which frame the menu is for and what is
  // selected there.
  void OnContextMenu(WebKitContextMenu* menu, WebKitWebHitTestResult* hit);
  void OnExecuteJavaScript(ipc::MessageReader& reader);
  void OnLoadUrl(ipc::MessageReader& reader);
  void OnReadDocument(ipc::MessageReader& reader, bool source, WebKitUserMessage* user_message);
  CefRefPtr<RendererFrame> ReadFrame(ipc::MessageReader& reader);
  void Destroy();

  const std::thread::id thread_;
  WebKitWebPage* page_;  // Null once the page is gone.
  const int identifier_;
  std::map<int64_t, CefRefPtr<RendererFrame>> frames_;
  int64_t focused_frame_id_ = 0;

  IMPLEMENT_REFCOUNTING(RendererBrowser);
};

}  // namespace cef_internal
