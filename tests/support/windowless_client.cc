/*
 * Opens browsers without a window and records what they draw. The framework's callbacks append to
 * lists on the client, while the opening and waiting methods run the main loop until those lists
 * show the wanted change. The view's size and scale are answered from fields that a test can set.
 */
#include "tests/support/windowless_client.h"

#include <chrono>
#include <cstring>

#include "tests/support/wait_until.h"

namespace test_support {

uint32_t Paint::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    return 0;
  // Rows are packed without padding at four bytes a pixel: with a width of 300, the pixel (2, 1)
  // starts at byte (1 * 300 + 2) * 4 = 1208.
  const uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return static_cast<uint32_t>(pixel[3]) << 24 | pixel[2] << 16 | pixel[1] << 8 | pixel[0];
}

CefRefPtr<CefBrowser> WindowlessClient::OpenWindowless(const std::string& url, const CefBrowserSettings& settings) {
  // Counted before the creation, so the browser at this index is the first one added since, not
  // one opened earlier.
  const size_t known = browsers.size();
  CefWindowInfo info;
  info.SetAsWindowless(nullptr);
  CefBrowserHost::CreateBrowser(info, this, url, settings, nullptr);
  RunMainLoopUntil([&] { return browsers.size() > known; });
  return browsers.size() > known ? browsers[known] : nullptr;
}

bool WindowlessClient::WaitForPaint(const std::function<bool(const Paint&)>& match) {
  // Kept between turns of the loop, so a paint that did not match is not tried again; starting at
  // zero lets paints recorded before the call match too.
  size_t seen = 0;
  return RunMainLoopUntil(
      [&] {
        for (; seen < paints.size(); ++seen) {
          if (match(paints[seen]))
            return true;
        }
        return false;
      },
      std::chrono::seconds(15));
}

bool WindowlessClient::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  rect = view_rect;
  return true;
}

bool WindowlessClient::GetScreenInfo(CefRefPtr<CefBrowser>, CefScreenInfo& info) {
  info.device_scale_factor = scale;
  info.rect = info.available_rect = view_rect;
  return true;
}

void WindowlessClient::OnPaint(CefRefPtr<CefBrowser>, PaintElementType type, const RectList& dirty_rects,
                               const void* buffer, int width, int height) {
  Paint paint;
  paint.type = type;
  paint.dirty = dirty_rects;
  paint.width = width;
  paint.height = height;
  paint.pixels.resize(static_cast<size_t>(width) * height * 4);
  // The pixels are copied because the framework's buffer is only good during this callback, while
  // tests look at paints later.
  std::memcpy(paint.pixels.data(), buffer, paint.pixels.size());
  paint.time_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  paints.push_back(std::move(paint));
}

void WindowlessClient::OnPopupShow(CefRefPtr<CefBrowser>, bool show) {
  events.push_back(show ? "popup shown" : "popup hidden");
}

void WindowlessClient::OnCursorChange(CefRefPtr<CefBrowser>, CefCursorHandle, CursorType type, const CefCursorInfo&) {
  cursors.push_back(type);
}

}  // namespace test_support
