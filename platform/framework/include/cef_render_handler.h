#pragma once

#include <vector>

#include "include/base/cef_ref_counted.h"
#include "include/internal/cef_window_info.h"
#include "include/internal/cef_windowless_types.h"

class CefBrowser;
class CefDragData;
class CefValue;

// The page's accessibility tree while accessibility is on for the browser.
// UI thread.
class CefAccessibilityHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnAccessibilityTreeChange(CefRefPtr<CefValue> value) = 0;
  virtual void OnAccessibilityLocationChange(CefRefPtr<CefValue> value) = 0;
};

// Where a windowless browser's view is and what it paints. UI thread.
// Rectangles and points are in the view's logical pixels unless said
// otherwise.
class CefRenderHandler : public virtual CefBaseRefCounted {
 public:
  using RectList = std::vector<CefRect>;
  using DragOperation = cef_drag_operations_mask_t;
  using DragOperationsMask = cef_drag_operations_mask_t;

  virtual CefRefPtr<CefAccessibilityHandler> GetAccessibilityHandler() { return nullptr; }
  // False: the view rectangle stands for the root window.
  virtual bool GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect&) { return false; }
  // The view's size; false keeps the size the browser had.
  virtual bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) = 0;
  virtual bool GetScreenPoint(CefRefPtr<CefBrowser>, int, int, int&, int&) { return false; }
  // Its device scale factor sets how many device pixels a paint has per
  // logical pixel.
  virtual bool GetScreenInfo(CefRefPtr<CefBrowser>, CefScreenInfo&) { return false; }
  virtual void OnPopupShow(CefRefPtr<CefBrowser>, bool) {}
  // In the view's logical pixels.
  virtual void OnPopupSize(CefRefPtr<CefBrowser>, const CefRect&) {}
  // `buffer` holds width x height device pixels of 4 bytes, blue, green,
  // red, alpha (premultiplied), rows without gaps; `dirty_rects` are in
  // device pixels. The buffer lives for this call only.
  virtual void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirty_rects,
                       const void* buffer, int width, int height) = 0;
  virtual void OnCursorChange(CefRefPtr<CefBrowser>, CefCursorHandle, CursorType, const CefCursorInfo&) {}
  // True when the client runs the drag; it then reports its end to the host.
  virtual bool StartDragging(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>, DragOperationsMask, int, int) {
    return false;
  }
  virtual void UpdateDragCursor(CefRefPtr<CefBrowser>, DragOperation) {}
  virtual void OnScrollOffsetChanged(CefRefPtr<CefBrowser>, double, double) {}
  virtual void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser>, const CefRange&, const RectList&) {}
};
