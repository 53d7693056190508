#pragma once

#include <vector>

#include "include/cef_browser.h"
#include "include/internal/cef_window_info.h"

class CefStreamWriter;

// What is being dragged.
class CefDragData : public virtual CefBaseRefCounted {
 public:
  // Empty data, to be filled with the setters.
  static CefRefPtr<CefDragData> Create();

  // A copy of its own, file contents included.
  virtual CefRefPtr<CefDragData> Clone() = 0;
  virtual bool IsLink() = 0;
  virtual bool IsFragment() = 0;
  virtual bool IsFile() = 0;
  virtual CefString GetLinkURL() = 0;
  virtual CefString GetLinkTitle() = 0;
  virtual CefString GetFragmentText() = 0;
  virtual CefString GetFragmentHtml() = 0;
  // The name of the one file whose contents are dragged (an image's).
  virtual CefString GetFileName() = 0;
  // Writes the file's contents to `writer` and answers the bytes written;
  // with no writer, answers how many bytes there are.
  virtual size_t GetFileContents(CefRefPtr<CefStreamWriter> writer) = 0;
  // The paths of the files dragged in.
  virtual bool GetFileNames(std::vector<CefString>& names) = 0;
  virtual void SetLinkURL(const CefString& url) = 0;
  virtual void SetLinkTitle(const CefString& title) = 0;
  virtual void SetFragmentText(const CefString& text) = 0;
  virtual void SetFragmentHtml(const CefString& html) = 0;
  virtual void ResetFileContents() = 0;
  virtual void AddFile(const CefString& path, const CefString& display_name) = 0;
};

class CefDragHandler : public virtual CefBaseRefCounted {
 public:
  // True refuses the drag.
  virtual bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData,
                           cef_drag_operations_mask_t mask) {
    (void)browser, (void)dragData, (void)mask;
    return false;
  }
  virtual void OnDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                         const std::vector<CefDraggableRegion>& regions) {
    (void)browser, (void)regions;
  }
};
