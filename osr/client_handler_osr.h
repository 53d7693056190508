// The client handler of a windowless browser: the general handler, plus the
// render and accessibility callbacks handed on to one delegate, the
// off-screen browser window, until it detaches.
#pragma once

#include "include/cef_render_handler.h"
#include "shell/client_handler.h"

namespace client {

// Stands as client, render handler and accessibility handler of a windowless browser in one
// object. GetRenderHandler and GetAccessibilityHandler return the object itself, so CEF's calls
// arrive here and go on to the OsrDelegate given to the constructor. The delegate must call or
// cause DetachOsrDelegate before it goes away, because CEF's references can keep the handler alive
// longer than the window.
class ClientHandlerOsr : public ClientHandler, public CefAccessibilityHandler, public CefRenderHandler {
 public:
  // Implemented by the off-screen browser window. UI thread.
  class OsrDelegate {
   public:
    // Called ahead of ClientHandler's own handling of the new browser.
    virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) = 0;
    // Called ahead of ClientHandler's own handling of the close.
    virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
    // For this and the next three queries, false means that the delegate supplied nothing; the
    // handler gives CEF the same answer when it has no delegate.
    virtual bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) = 0;
    virtual bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) = 0;
    virtual bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) = 0;
    virtual bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) = 0;
    virtual void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) = 0;
    virtual void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) = 0;
    // The parameter types are those behind CefRenderHandler's PaintElementType and RectList, so an
    // implementer need not derive from that class to name them.
    virtual void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type,
                         const std::vector<CefRect>& dirtyRects, const void* buffer, int width, int height) = 0;
    virtual void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, cef_cursor_type_t type,
                                const CefCursorInfo& custom_cursor_info) = 0;
    // By CEF's contract, a delegate that answers true must later tell the browser host that the
    // drag ended.
    virtual bool StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                               cef_drag_operations_mask_t allowed_ops, int x, int y) = 0;
    // `operation` is the one operation the page would accept at this point, or none, and not a set
    // of allowed ones.
    virtual void UpdateDragCursor(CefRefPtr<CefBrowser> browser, cef_drag_operations_mask_t operation) = 0;
    virtual void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser, const CefRange& selection_range,
                                              const std::vector<CefRect>& character_bounds) = 0;
    // Receives the value of OnAccessibilityTreeChange unchanged: a list of events in the form that
    // OsrAccessibilityHelper reads.
    virtual void UpdateAccessibilityTree(CefRefPtr<CefValue> value) = 0;

   protected:
    // Protected, so that nobody can delete a delegate through this interface; the handler does not
    // own it.
    virtual ~OsrDelegate() = default;
  };

  // `osr_delegate` may be null, since each use tests it. Otherwise it must live until it has been
  // detached.
  ClientHandlerOsr(ClientHandler::Delegate* delegate, OsrDelegate* osr_delegate, const std::string& start_url);

  // No render callback reaches the delegate once this has run on the UI
  // thread; called elsewhere, it runs there later.
  void DetachOsrDelegate();

  // CefClient
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }

  // CefLifeSpanHandler
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefRenderHandler
  CefRefPtr<CefAccessibilityHandler> GetAccessibilityHandler() override { return this; }
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirtyRects, const void* buffer,
               int width, int height) override;
  void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, CursorType type,
                      const CefCursorInfo& custom_cursor_info) override;
  bool StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data, DragOperationsMask allowed_ops,
                     int x, int y) override;
  void UpdateDragCursor(CefRefPtr<CefBrowser> browser, DragOperation operation) override;
  void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser, const CefRange& selection_range,
                                    const RectList& character_bounds) override;

  // CefAccessibilityHandler
  void OnAccessibilityTreeChange(CefRefPtr<CefValue> value) override;
  // Positions come with the tree's changes.
  void OnAccessibilityLocationChange(CefRefPtr<CefValue>) override {}

 private:
  // Null once detached.
  OsrDelegate* osr_delegate_;  // Not owned; UI thread.

  // One count serves the whole object, whichever base a reference was taken through, so the
  // getters that return `this` hand out references to the same count.
  IMPLEMENT_REFCOUNTING(ClientHandlerOsr);
};

}  // namespace client
