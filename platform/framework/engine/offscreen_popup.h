// The option list of a page's open <select> in a windowless browser: the
// engine draws it itself, as the popup widget the render handler shows over
// the page below the select, and a click on one of its rows chooses that
// option in the page. UI thread.
#pragma once

#include <functional>
#include <vector>

#include "include/cef_render_handler.h"

typedef struct _WebKitOptionMenu WebKitOptionMenu;

namespace cef_engine {

class OffscreenPopup {
 public:
  // `select` is where the page's select lies, in logical view pixels.
  // `closed` runs when WebKit closes the list, whoever asked.
  OffscreenPopup(WebKitOptionMenu* menu, const CefRect& select, std::function<void()> closed);
  ~OffscreenPopup();
  OffscreenPopup(const OffscreenPopup&) = delete;
  OffscreenPopup& operator=(const OffscreenPopup&) = delete;

  // Logical view pixels.
  const CefRect& rect() const { return rect_; }
  bool Contains(int x, int y) const { return rect_.Contains(x, y); }
  // Chooses the option of the row at (x, y) of the view, when it is one
  // that can be chosen; the list then closes.
  void ChooseAt(int x, int y);
  // Closes the list without a choice.
  void Dismiss();
  // WebKit has closed the list (after a choice, or by itself).
  bool closed() const { return closed_; }
  void OnClosed();

  // The list drawn at `scale` device pixels per logical pixel, as a paint's
  // buffer (blue, green, red, alpha); its size is rect() times `scale`.
  std::vector<unsigned char> Draw(double scale, int& width, int& height) const;

 private:
  WebKitOptionMenu* menu_;  // Referenced.
  unsigned long close_handler_ = 0;
  CefRect rect_;
  bool closed_ = false;
  std::function<void()> on_closed_;
};

}  // namespace cef_engine
