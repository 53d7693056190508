// A recording client that hosts its browsers windowless: it says how large
// its view is and at what scale, and keeps what the browser paints and the
// cursors it asks for. UI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "include/cef_render_handler.h"
#include "tests/support/recording_client.h"

namespace test_support {

struct Paint {
  PaintElementType type = PET_VIEW;
  std::vector<CefRect> dirty;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // Blue, green, red, alpha.
  int64_t time_us = 0;          // Monotonic.

  // The pixel at (x, y) in device pixels as 0xAARRGGBB; 0 outside.
  uint32_t At(int x, int y) const;
};

class WindowlessClient : public RecordingClient, public CefRenderHandler {
 public:
  // Creates a windowless browser and waits until the framework reports it.
  CefRefPtr<CefBrowser> OpenWindowless(const std::string& url, const CefBrowserSettings& settings = {});
  // Runs the main loop until a paint satisfies `match`; false after a while.
  bool WaitForPaint(const std::function<bool(const Paint&)>& match);

  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& info) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirty_rects, const void* buffer,
               int width, int height) override;
  // Recorded as events: "popup shown", "popup hidden".
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser>, const CefRect& rect) override { popup_rect = rect; }
  void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser>, const CefRange& range, const RectList& bounds) override {
    composition_ranges.push_back(range);
    composition_bounds = bounds;
  }
  void OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, CursorType type,
                      const CefCursorInfo& info) override;

  // What the client answers.
  CefRect view_rect{0, 0, 300, 200};
  float scale = 1.0f;

  std::vector<Paint> paints;
  CefRect popup_rect;
  std::vector<CefRange> composition_ranges;
  RectList composition_bounds;
  std::vector<CursorType> cursors;

  IMPLEMENT_REFCOUNTING(WindowlessClient);
};

}  // namespace test_support
