/*
 * Plays the browser process for one renderer: scripts, commits and process messages go out through
 * the RendererPeer under the browser's identifier. Load fills the frame table that the lookups
 * answer from, and ConnectRouter carries the renderer's messages back to the UI thread. The peer
 * is held by plain pointer, so it must outlive the browser's use of it.
 */
#include "tests/support/peer_browser.h"

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "platform/framework/ipc/protocol.h"
#include "tests/support/wait_until.h"

namespace test_support {

void PeerFrame::ExecuteJavaScript(const CefString& code, const CefString&, int) {
  browser_->peer()->ExecuteJavaScript(browser_->GetIdentifier(), identifier_, code.ToString());
}

// Parent 0 marks a main frame. Any other parent is looked up in the browser's table, so the result
// is also null until that parent has been loaded.
CefRefPtr<CefFrame> PeerFrame::GetParent() { return parent_ ? browser_->GetFrame(parent_) : nullptr; }

CefRefPtr<CefBrowser> PeerFrame::GetBrowser() { return browser_; }

void PeerBrowser::Create() { peer_->CreateBrowser(GetIdentifier()); }

void PeerBrowser::Load(int64_t frame_id,
                       int64_t parent_id,
                       const std::string& url,
                       const std::string& html,
                       const std::string& browser_url) {
  // Loading an identifier again replaces its frame, while a caller holding the old one keeps the
  // old address. The entry is made before the commit, so the frame is there when the renderer
  // reacts.
  frames_[frame_id] = new PeerFrame(this, frame_id, parent_id, browser_url.empty() ? url : browser_url);
  peer_->Commit(GetIdentifier(), frame_id, parent_id, url, html);
}

CefRefPtr<CefFrame> PeerBrowser::GetMainFrame() {
  // The map runs in identifier order, so of several parentless frames the lowest identifier wins.
  for (const auto& entry : frames_) {
    if (entry.second->IsMain())
      return entry.second;
  }
  return nullptr;
}

CefRefPtr<CefFrame> PeerBrowser::GetFrame(int64_t identifier) {
  const auto it = frames_.find(identifier);
  return it == frames_.end() ? nullptr : it->second;
}

void PeerBrowser::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
  identifiers.clear();
  for (const auto& entry : frames_)
    identifiers.push_back(entry.first);
}

bool PeerBrowser::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_RENDERER)
    return false;
  peer_->SendProcessMessage(GetIdentifier(), message);
  return true;
}

void ConnectRouter(RendererPeer& peer, CefRefPtr<PeerBrowser> browser, CefRefPtr<CefMessageRouterBrowserSide> router) {
  peer.SetObservers(
      [browser, router](const ipc::Message& message) {
        if (message.kind != ipc::kProcessMessageToBrowser)
          return;
        CefRefPtr<CefProcessMessage> process_message = DecodeProcessMessage(message).second;
        if (process_message)
          CefPostTask(TID_UI, base::Closure([browser, router, process_message] {
                        // The closure's references keep the browser and router alive until the UI
                        // thread runs the task.
                        router->OnProcessMessageReceived(browser, PID_RENDERER, process_message);
                      }));
      },
      [browser, router] {
        CefPostTask(TID_UI, base::Closure([browser, router] { router->OnRenderProcessTerminated(browser); }));
      });
}

std::string PumpForConsole(RendererPeer& peer, const std::string& prefix) {
  std::string text = "<none>";
  RunMainLoopUntil([&] {
    std::optional<ipc::Message> message = peer.Find(ipc::kConsoleMessage, [&](const ipc::Message& m) {
      std::optional<ConsoleMessage> console = DecodeConsole(m);
      // compare stops at the message's end, so "ok" does not match the prefix "ok:".
      return console && console->message.compare(0, prefix.size(), prefix) == 0;
    });
    if (message)
      text = DecodeConsole(*message)->message;
    return message.has_value();
  });
  return text;
}

}  // namespace test_support
