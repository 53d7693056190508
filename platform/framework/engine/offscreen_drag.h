// Drag and drop of a windowless browser. Its web view sits in a window off
// the screen, where no system drag can begin or end, so the page is watched
// and told from a script world of the engine's own: a drag the page begins
// is cancelled there and handed, with its data, to the render handler's
// StartDragging; the host's drags over the view become the page's drag
// events at the points the host gives, and the page's choice of effect
// comes back as UpdateDragCursor. UI thread.
#pragma once

#include <string>

#include "include/cef_browser.h"
#include "include/cef_drag_handler.h"

typedef struct _GCancellable GCancellable;
typedef struct _GVariant GVariant;
typedef struct _JSCValue JSCValue;
typedef struct _WebKitWebView WebKitWebView;

namespace cef_engine {

class OffscreenDrag {
 public:
  // `browser` outlives this.
  OffscreenDrag(CefBrowser* browser, WebKitWebView* web_view);
  ~OffscreenDrag();
  OffscreenDrag(const OffscreenDrag&) = delete;
  OffscreenDrag& operator=(const OffscreenDrag&) = delete;

  void TargetEnter(CefRefPtr<CefDragData> data, const CefMouseEvent& event, cef_drag_operations_mask_t allowed);
  void TargetOver(const CefMouseEvent& event, cef_drag_operations_mask_t allowed);
  void TargetLeave();
  void TargetDrop(const CefMouseEvent& event);
  void SourceEndedAt(int x, int y, cef_drag_operations_mask_t op);
  void SourceSystemDragEnded();

  // Our page has begun a drag (the world's message).
  void OnDragStarted(JSCValue* drag);
  // Gives the view's document its token.
  void GiveToken();
  // The page's answer to a drag over it: the operation it accepts.
  void OnOperation(int op);

 private:
  // Calls `body` in the world with `arguments` (a{sv}, floating or null);
  // with `answers_operation` its result goes to OnOperation.
  void Call(const char* body, GVariant* arguments, bool answers_operation);

  CefBrowser* browser_;
  WebKitWebView* web_view_;  // Referenced.
  GCancellable* cancellable_;
  // Tells this view's pages from those of other views in the same web
  // process (a popup shares its opener's).
  const int token_;
};

}  // namespace cef_engine
