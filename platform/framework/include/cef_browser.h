#pragma once

#include <cstdint>
#include <vector>

#include "include/cef_frame.h"
#include "include/cef_process_message.h"

class CefBrowser;

// The browser-process side of a browser: its window and its life.
class CefBrowserHost : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  // Asks the browser to close; `force_close` skips the page's unload handler.
  virtual void CloseBrowser(bool force_close) = 0;
};

// A browser: its frames, its navigation and its renderer.
class CefBrowser : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
  virtual bool CanGoBack() = 0;
  virtual void GoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual void GoForward() = 0;
  virtual bool IsLoading() = 0;
  virtual void Reload() = 0;
  virtual void ReloadIgnoreCache() = 0;
  virtual void StopLoad() = 0;
  // Unique in the process, counted from 1.
  virtual int GetIdentifier() = 0;
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  virtual bool IsPopup() = 0;
  virtual bool HasDocument() = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFocusedFrame() = 0;
  virtual CefRefPtr<CefFrame> GetFrame(int64_t identifier) = 0;
  virtual size_t GetFrameCount() = 0;
  virtual void GetFrameIdentifiers(std::vector<int64_t>& identifiers) = 0;
  // Sends `message` to the browser's renderer (or, in a renderer, to the
  // browser process).
  virtual bool SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) = 0;
};
