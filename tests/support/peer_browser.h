// A browser-process side for one RendererPeer, for tests of browser-side
// code that talks to a real renderer (the message router): a CefBrowser
// whose frames are the documents the test commits, with the renderer's
// process messages and its end delivered on the UI thread. The UI thread is
// the test's own, pumped with RunMainLoopUntil.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "include/cef_browser.h"
#include "tests/support/stub_frame.h"
#include "include/wrapper/cef_message_router.h"
#include "tests/support/renderer_peer.h"

namespace test_support {

class PeerBrowser;

class PeerFrame : public StubFrame {
 public:
  PeerFrame(PeerBrowser* browser, int64_t identifier, int64_t parent, const std::string& url)
      : browser_(browser), identifier_(identifier), parent_(parent), url_(url) {}

  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return parent_ == 0; }
  bool IsFocused() override { return false; }
  int64_t GetIdentifier() override { return identifier_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;

 private:
  PeerBrowser* browser_;  // Owns this frame.
  const int64_t identifier_;
  const int64_t parent_;
  const std::string url_;

  IMPLEMENT_REFCOUNTING(PeerFrame);
};

class PeerBrowser : public StubBrowser {
 public:
  PeerBrowser(RendererPeer* peer, int identifier) : StubBrowser(identifier), peer_(peer) {}

  // Tells the renderer about the browser.
  void Create();
  // Commits `html` to the renderer as the frame's document, and records
  // `browser_url` as the frame's address on this side (the URL the renderer
  // is given, unless a test wants the two to differ).
  void Load(int64_t frame_id,
            int64_t parent_id,
            const std::string& url,
            const std::string& html,
            const std::string& browser_url = std::string());

  bool HasDocument() override { return !frames_.empty(); }
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
  size_t GetFrameCount() override { return frames_.size(); }
  void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
  bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  RendererPeer* peer() const { return peer_; }

 private:
  RendererPeer* peer_;
  std::map<int64_t, CefRefPtr<PeerFrame>> frames_;

  IMPLEMENT_REFCOUNTING(PeerBrowser);
};

// Hands the renderer's process messages to `router` and its end to the
// router's OnRenderProcessTerminated, both as UI-thread tasks.
void ConnectRouter(RendererPeer& peer, CefRefPtr<PeerBrowser> browser, CefRefPtr<CefMessageRouterBrowserSide> router);

// The first console message starting with `prefix`, pumping the UI thread
// while it waits.
std::string PumpForConsole(RendererPeer& peer, const std::string& prefix);

}  // namespace test_support
