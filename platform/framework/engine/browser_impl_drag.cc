// Drags into and out of a windowless browser's page, handed to its
// off-screen view on the UI thread. Windowed browsers take part in the
// system's drags themselves and ignore these.
#include "platform/framework/engine/browser_impl.h"

namespace cef_engine {

void BrowserImpl::DragTargetDragEnter(CefRefPtr<CefDragData> drag_data, const CefMouseEvent& event,
                                      cef_drag_operations_mask_t allowed_ops) {
  OnUiThread([=](BrowserImpl* self) {
    if (self->offscreen_ && self->offscreen_->drag())
      self->offscreen_->drag()->TargetEnter(drag_data, event, allowed_ops);
  });
}

void BrowserImpl::DragTargetDragOver(const CefMouseEvent& event, cef_drag_operations_mask_t allowed_ops) {
  OnUiThread([=](BrowserImpl* self) {
    if (self->offscreen_ && self->offscreen_->drag())
      self->offscreen_->drag()->TargetOver(event, allowed_ops);
  });
}

void BrowserImpl::DragTargetDragLeave() {
  OnUiThread([](BrowserImpl* self) {
    if (self->offscreen_ && self->offscreen_->drag())
      self->offscreen_->drag()->TargetLeave();
  });
}

void BrowserImpl::DragTargetDrop(const CefMouseEvent& event) {
  OnUiThread([=](BrowserImpl* self) {
    if (self->offscreen_ && self->offscreen_->drag())
      self->offscreen_->drag()->TargetDrop(event);
  });
}

void BrowserImpl::DragSourceEndedAt(int x, int y, cef_drag_operations_mask_t op) {
  OnUiThread([=](BrowserImpl* self) {
    if (self->offscreen_ && self->offscreen_->drag())
      self->offscreen_->drag()->SourceEndedAt(x, y, op);
  });
}

void BrowserImpl::DragSourceSystemDragEnded() {
  OnUiThread([](BrowserImpl* self) {
    if (self->offscreen_ && self->offscreen_->drag())
      self->offscreen_->drag()->SourceSystemDragEnded();
  });
}

}  // namespace cef_engine
