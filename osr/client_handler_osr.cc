/*
 * Passes the callbacks of a windowless browser on to one delegate, held as a bare pointer. The
 * forwarding methods test that pointer first, so once DetachOsrDelegate has cleared it the void
 * callbacks do nothing and the bool ones answer false. The two life span callbacks also go to
 * ClientHandler, with or without a delegate.
 */
#include "osr/client_handler_osr.h"

#include "include/wrapper/cef_closure_task.h"

namespace client {

ClientHandlerOsr::ClientHandlerOsr(ClientHandler::Delegate* delegate, OsrDelegate* osr_delegate,
                                   const std::string& start_url)
    : ClientHandler(delegate, true, start_url), osr_delegate_(osr_delegate) {}

void ClientHandlerOsr::DetachOsrDelegate() {
  // The pointer has no lock, so it is cleared on the UI thread alone. A call from another thread
  // returns before that has happened, and the delegate must stay alive until the posted task has
  // run.
  if (!CefCurrentlyOn(TID_UI)) {
    // The closure's reference keeps the handler alive until the task has run.
    CefRefPtr<ClientHandlerOsr> self(this);
    CefPostTask(TID_UI, base::Closure([self] { self->DetachOsrDelegate(); }));
    return;
  }
  osr_delegate_ = nullptr;
}

void ClientHandlerOsr::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  // The delegate hears of the browser before the general handler does, both here and on closing.
  if (osr_delegate_)
    osr_delegate_->OnAfterCreated(browser);
  ClientHandler::OnAfterCreated(browser);
}

void ClientHandlerOsr::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  if (osr_delegate_)
    osr_delegate_->OnBeforeClose(browser);
  ClientHandler::OnBeforeClose(browser);
}

bool ClientHandlerOsr::GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  // Without a delegate `rect` stays untouched, and false tells CEF that no rectangle was supplied.
  return osr_delegate_ && osr_delegate_->GetRootScreenRect(browser, rect);
}

bool ClientHandlerOsr::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  return osr_delegate_ && osr_delegate_->GetViewRect(browser, rect);
}

bool ClientHandlerOsr::GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) {
  return osr_delegate_ && osr_delegate_->GetScreenPoint(browser, viewX, viewY, screenX, screenY);
}

bool ClientHandlerOsr::GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) {
  return osr_delegate_ && osr_delegate_->GetScreenInfo(browser, screen_info);
}

void ClientHandlerOsr::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  if (osr_delegate_)
    osr_delegate_->OnPopupShow(browser, show);
}

void ClientHandlerOsr::OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {
  if (osr_delegate_)
    osr_delegate_->OnPopupSize(browser, rect);
}

void ClientHandlerOsr::OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirtyRects,
                               const void* buffer, int width, int height) {
  // The pixels are not copied here, so the delegate must use or copy them before it returns.
  if (osr_delegate_)
    osr_delegate_->OnPaint(browser, type, dirtyRects, buffer, width, height);
}

void ClientHandlerOsr::OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, CursorType type,
                                      const CefCursorInfo& custom_cursor_info) {
  if (osr_delegate_)
    osr_delegate_->OnCursorChange(browser, cursor, type, custom_cursor_info);
}

bool ClientHandlerOsr::StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                                     DragOperationsMask allowed_ops, int x, int y) {
  // False, also the answer after detaching, tells CEF to give the drag up.
  return osr_delegate_ && osr_delegate_->StartDragging(browser, drag_data, allowed_ops, x, y);
}

void ClientHandlerOsr::UpdateDragCursor(CefRefPtr<CefBrowser> browser, DragOperation operation) {
  if (osr_delegate_)
    osr_delegate_->UpdateDragCursor(browser, operation);
}

void ClientHandlerOsr::OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser, const CefRange& selection_range,
                                                    const RectList& character_bounds) {
  if (osr_delegate_)
    osr_delegate_->OnImeCompositionRangeChanged(browser, selection_range, character_bounds);
}

void ClientHandlerOsr::OnAccessibilityTreeChange(CefRefPtr<CefValue> value) {
  if (osr_delegate_)
    osr_delegate_->UpdateAccessibilityTree(value);
}

}  // namespace client
