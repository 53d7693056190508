// The view a windowless browser is drawn in, and its only source of input:
// the desktop's mouse, wheel and focus become the browser host's events,
// in the page's logical coordinates, with the popup widget's offset where
// the renderer moved the popup to fit. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "osr/osr_accessibility_helper.h"
#include "platform/desktop/opengl_view.h"

namespace client {

class BrowserWindowOsrMac;
class OsrRenderer;

class BrowserOpenGLView : public platform::desktop::OpenGLView {
 public:
  BrowserOpenGLView(const platform::desktop::Rect& frame, BrowserWindowOsrMac* browser_window, OsrRenderer* renderer);

  // Drops the browser window and the renderer: the view hears nothing more.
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
  void scrollWheel(const platform::desktop::Event& event) override;
  void becomeFirstResponder() override;
  void resignFirstResponder() override;
  void reshape() override;
  void drawRect(const platform::desktop::Rect& dirty) override;
  void windowDidChangeBackingProperties() override { resetDeviceScaleFactor(); }
  // The browser drawn here goes with the window that holds the view, as a
  // windowed browser goes with its own view.
  void viewWillTearDown() override;
  // The input method's text, to the browser asked for on each use.
  void setMarkedText(const std::string& text, int cursor) override;
  void insertText(const std::string& text) override;

  // Where the browser shows the composition's characters (logical view
  // pixels): the input method shows its choices beside the first.
  void ChangeCompositionRange(const CefRange& range, const std::vector<CefRect>& character_bounds);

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

 private:
  void sendMouseClick(const platform::desktop::Event& event, cef_mouse_button_type_t type, bool is_up);

  BrowserWindowOsrMac* browser_window_;
  OsrRenderer* renderer_;
  platform::desktop::Point last_mouse_pos_;
  platform::desktop::Point cur_mouse_pos_;
  bool rotating_ = false;
  bool was_last_mouse_down_on_view_ = false;
  float device_scale_factor_ = 1.0f;
  std::unique_ptr<OsrAccessibilityHelper> accessibility_helper_;
};

}  // namespace client
