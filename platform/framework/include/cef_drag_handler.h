#pragma once

#include <vector>

#include "include/cef_browser.h"
#include "include/internal/cef_window_info.h"

// What is being dragged.
class CefDragData : public virtual CefBaseRefCounted {
 public:
  virtual bool IsLink() = 0;
  virtual bool IsFragment() = 0;
  virtual bool IsFile() = 0;
  virtual CefString GetLinkURL() = 0;
  virtual CefString GetFragmentText() = 0;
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
