// The view a windowless browser is drawn in, and its only source of input:
// the desktop's mouse, wheel, focus and keys become the browser host's events,
// in the page's logical coordinates, with the popup widget's offset where
// the renderer moved the popup to fit. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "osr/text_input_client_osr_mac.h"
#include "include/cef_drag_handler.h"
#include "osr/osr_accessibility_helper.h"
#include "platform/desktop/opengl_view.h"
#include "platform/desktop/scroll_monitor.h"
#include "platform/desktop/text_input_context.h"

namespace client {

class BrowserWindowOsrMac;
class OsrRenderer;

class BrowserOpenGLView : public platform::desktop::OpenGLView {
 public:
  BrowserOpenGLView(const platform::desktop::Rect& frame, BrowserWindowOsrMac* browser_window, OsrRenderer* renderer);

  // Drops the browser window and the renderer, and stops watching a scroll
  // gesture: the view hears nothing more.
  void detach();
  // Asked again on every use; null once detached or before the browser.
  CefRefPtr<CefBrowser> getBrowser() const;
  OsrRenderer* renderer() const { return renderer_; }

  void resetDeviceScaleFactor();
  // Only 1.0 to 4.0 is taken.
  void setDeviceScaleFactor(float device_scale_factor);
  float getDeviceScaleFactor() const { return device_scale_factor_; }

  // The popup-offset rule, in device pixels.
  bool isOverPopupWidget(int x, int y) const;
  int getPopupXOffset() const;
  int getPopupYOffset() const;
  void applyPopupOffset(int& x, int& y) const;

  // The event's point in top-left view coordinates.
  platform::desktop::Point getClickPointForEvent(const platform::desktop::Event& event) const;
  CefMouseEvent getMouseEvent(const platform::desktop::Event& event) const;
  static uint32_t getModifiersForEvent(const platform::desktop::Event& event);

  // OpenGLView
  void mouseDown(const platform::desktop::Event& event) override;
  void mouseUp(const platform::desktop::Event& event) override;
  void rightMouseDown(const platform::desktop::Event& event) override;
  void rightMouseUp(const platform::desktop::Event& event) override;
  void otherMouseDown(const platform::desktop::Event& event) override;
  void otherMouseUp(const platform::desktop::Event& event) override;
  void mouseMoved(const platform::desktop::Event& event) override;
  void mouseDragged(const platform::desktop::Event& event) override { mouseMoved(event); }
  void rightMouseDragged(const platform::desktop::Event& event) override { mouseMoved(event); }
  void otherMouseDragged(const platform::desktop::Event& event) override { mouseMoved(event); }
  void mouseEntered(const platform::desktop::Event& event) override { mouseMoved(event); }
  void mouseExited(const platform::desktop::Event& event) override;
  // A gesture that began over the view is watched until it ends, wherever
  // the pointer has gone by then, so that the page hears its end once.
  void scrollWheel(const platform::desktop::Event& event) override;
  void shortCircuitScrollWheelEvent(const platform::desktop::Event& event, bool for_this_view);
  void sendScrollWheelEvet(const platform::desktop::Event& event);
  void becomeFirstResponder() override;
  void resignFirstResponder() override;
  void reshape() override;
  void drawRect(const platform::desktop::Rect& dirty) override;
  void windowDidChangeBackingProperties() override { resetDeviceScaleFactor(); }
  // The browser drawn here goes with the window that holds the view, as a
  // windowed browser goes with its own view.
  void viewWillTearDown() override;

  // Keys (browser_opengl_view_keys.cc): a key down goes through the
  // input method, which decides what the browser gets; a key up and a
  // modifier's release go to the browser as they are, a modifier's press
  // not at all.
  void keyDown(const platform::desktop::Event& event) override;
  void keyUp(const platform::desktop::Event& event) override;
  void flagsChanged(const platform::desktop::Event& event) override;
  void getKeyEvent(CefKeyEvent& key_event, const platform::desktop::Event& event) const;
  static bool isKeyUpEvent(const platform::desktop::Event& event);
  static bool isKeyPadEvent(const platform::desktop::Event& event);
  // Made on first use, with its client; kept until the view goes.
  platform::desktop::TextInputContext* inputContext();

  // The edit actions, on the browser's focused frame.
  void undo();
  void redo();
  void cut();
  void copy();
  void paste();
  void delete_();  // Cocoa's delete:, a word C++ keeps for itself.
  void selectAll();

  // Where the browser shows the composition's characters (logical view
  // pixels): the input method shows its choices beside the first.
  void ChangeCompositionRange(const CefRange& range, const std::vector<CefRect>& character_bounds);

  // Drag and drop (browser_opengl_view_drag.cc). Operations are the
  // framework's bits, which are the desktop's.
  // Begins a system drag of `drag_data` from `point` (top-left view points).
  bool startDragging(CefRefPtr<CefDragData> drag_data, cef_drag_operations_mask_t allowed_ops,
                     const platform::desktop::Point& point);
  void setCurrentDragOp(cef_drag_operations_mask_t op) { current_drag_op_ = op; }
  // The targets the drag offers; no data yet.
  std::vector<std::string> fillPasteboard();
  void resetDragDrop();
  // A mouse event at the drag's place and the keyboard's modifiers.
  CefMouseEvent getMouseEvent(const DraggingInfo& info) const;
  static void populateDropData(CefRefPtr<CefDragData> data, const DraggingInfo& info);
  // OpenGLView
  std::string provideDataForType(const std::string& type) override;
  std::string namesOfPromisedFilesDroppedAtDestination(const std::string& folder) override;
  void draggedImageEndedAt(const platform::desktop::Point& screen_point, unsigned operation) override;
  unsigned draggingEntered(const DraggingInfo& info) override;
  unsigned draggingUpdated(const DraggingInfo& info) override;
  void draggingExited() override;
  bool performDragOperation(const DraggingInfo& info) override;

  // The page's accessibility tree, kept from its first change on, and what
  // the view tells assistive technology of it
  // (browser_opengl_view_accessibility.cc).
  void UpdateAccessibilityTree(CefRefPtr<CefValue> value);
  bool accessibilityIsIgnored() const override { return !accessibility_helper_; }
  std::string accessibilityDescription() const override;
  std::string accessibilityValue() const override;
  std::vector<AtkObject*> accessibilityChildren() const override;
  // The element of the tree's focused node; null without one.
  AtkObject* accessibilityFocusedUIElement() const;

 protected:
  ~BrowserOpenGLView() override;

 private:
  void removeWheelMonitor();
  void sendMouseClick(const platform::desktop::Event& event, cef_mouse_button_type_t type, bool is_up);
  void onFocusedFrame(void (CefFrame::*action)());

  BrowserWindowOsrMac* browser_window_;
  OsrRenderer* renderer_;
  platform::desktop::Point last_mouse_pos_;
  platform::desktop::Point cur_mouse_pos_;
  platform::desktop::ScrollWheelMonitor* endWheelMonitor_ = nullptr;
  platform::desktop::Point gesture_location_;
  bool rotating_ = false;
  bool was_last_mouse_down_on_view_ = false;
  float device_scale_factor_ = 1.0f;
  // The client goes after the context that calls it.
  std::unique_ptr<CefTextInputClientOSRMac> text_input_client_;
  std::unique_ptr<platform::desktop::TextInputContext> text_input_context_osr_mac_;
  CefRefPtr<CefDragData> current_drag_data_;
  cef_drag_operations_mask_t current_drag_op_ = DRAG_OPERATION_NONE;
  cef_drag_operations_mask_t current_allowed_ops_ = DRAG_OPERATION_NONE;
  std::string fileUTI_;  // The dragged file's MIME type; empty: no file.
  std::unique_ptr<OsrAccessibilityHelper> accessibility_helper_;
};

}  // namespace client
