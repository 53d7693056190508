// A browser as its renderer sees it: its frames and the focused node.
// Renderer main thread only; calls from other threads do nothing.
#pragma once

#include <map>
#include <string>
#include <thread>

#include "include/cef_browser.h"

namespace cef_internal {

class RendererFrame;
class RendererProcess;

class RendererBrowser : public CefBrowser {
 public:
  RendererBrowser(RendererProcess* process, int identifier, bool is_popup);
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
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }
  bool IsPopup() override { return is_popup_; }
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;
  CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
  size_t GetFrameCount() override { return frames_.size(); }
  void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
  // Only to PID_BROWSER. Refused while a script of a document that has
  // asked to navigate away runs: the browser may have committed its
  // successor already and would take the message for the new document's.
  bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  // Null once the browser is destroyed.
  RendererProcess* process() const { return process_; }
  bool OnRendererThread() const { return std::this_thread::get_id() == thread_; }

  // The frame a document is committed to, made on first use; null when a
  // child frame's parent is gone.
  CefRefPtr<RendererFrame> FrameForCommit(int64_t frame_id, int64_t parent_id, const std::string& name);
  CefRefPtr<RendererFrame> FindFrame(int64_t frame_id);
  // Removes the frame's descendants and, unless `keep_frame`, the frame.
  void RemoveFrame(int64_t frame_id, bool keep_frame);
  // Moves the focus to an element of a frame (empty id: no element);
  // unknown frames and elements are ignored.
  void FocusElement(int64_t frame_id, const std::string& element_id);
  // Releases every frame; the browser is unusable afterwards.
  void Destroy();

 private:
  bool SpeakerIsLeaving();

  const std::thread::id thread_;
  RendererProcess* process_;
  const int identifier_;
  const bool is_popup_;
  std::map<int64_t, CefRefPtr<RendererFrame>> frames_;
  int64_t focused_frame_id_ = 0;
  std::string focused_element_id_;

  IMPLEMENT_REFCOUNTING(RendererBrowser);
};

}  // namespace cef_internal
