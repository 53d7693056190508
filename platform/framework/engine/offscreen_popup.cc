/*
 * Stands in for the drop-down list of a select element: it lays WebKit's option menu out in rows
 * of fixed height below the select, paints them into a pixel buffer and turns a click into a
 * chosen row. However the menu is closed while the popup lives, the news arrives through its
 * "close" signal in OnClosed, which sets the closed flag and runs the owner's callback.
 */
#include "platform/framework/engine/offscreen_popup.h"

#include <pango/pangocairo.h>
#include <webkit2/webkit2.h>

#include <cmath>

namespace cef_engine {
namespace {

constexpr int kRowHeight = 20;
constexpr int kTextInset = 4;

void MenuClosed(WebKitOptionMenu*, gpointer popup) { static_cast<OffscreenPopup*>(popup)->OnClosed(); }

}  // namespace

OffscreenPopup::OffscreenPopup(WebKitOptionMenu* menu, const CefRect& select, std::function<void()> closed)
    : menu_(WEBKIT_OPTION_MENU(g_object_ref(menu))), on_closed_(std::move(closed)) {
  close_handler_ = g_signal_connect(menu_, "close", G_CALLBACK(MenuClosed), this);
  const int rows = static_cast<int>(webkit_option_menu_get_n_items(menu_));
  // A select at (10, 30) sized 100 by 24 with five items gives a list at (10, 54) sized 100 by
  // 100.
  rect_ = CefRect(select.x, select.y + select.height, select.width, rows * kRowHeight);
}

OffscreenPopup::~OffscreenPopup() {
  // Disconnected first, so that closing the menu here does not call back into an object being
  // destroyed.
  g_signal_handler_disconnect(menu_, close_handler_);
  if (!closed_)
    webkit_option_menu_close(menu_);
  g_object_unref(menu_);
}

void OffscreenPopup::OnClosed() {
  // Set before the callback, so that a Dismiss made from it does not close the menu again.
  closed_ = true;
  on_closed_();
}

void OffscreenPopup::ChooseAt(int x, int y) {
  if (closed_ || !Contains(x, y))
    return;
  // With the list's top at 54, a click at y 95 gives 41 / 20 = 2, the third row.
  const guint row = static_cast<guint>((y - rect_.y) / kRowHeight);
  WebKitOptionMenuItem* item =
      row < webkit_option_menu_get_n_items(menu_) ? webkit_option_menu_get_item(menu_, row) : nullptr;
  // A click on a disabled row or a group's label leaves the list open.
  if (!item || !webkit_option_menu_item_is_enabled(item) || webkit_option_menu_item_is_group_label(item))
    return;
  // The choice has to reach WebKit before the menu is closed.
  webkit_option_menu_activate_item(menu_, row);
  Dismiss();
}

void OffscreenPopup::Dismiss() {
  if (!closed_)
    webkit_option_menu_close(menu_);
}

// Drawing uses the view's logical units and Cairo scales them. The size is rounded up so that a
// fraction keeps its pixel: 101 at scale 1.5 becomes 152.
std::vector<unsigned char> OffscreenPopup::Draw(double scale, int& width, int& height) const {
  width = static_cast<int>(std::ceil(rect_.width * scale));
  height = static_cast<int>(std::ceil(rect_.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  for (guint row = 0, n = webkit_option_menu_get_n_items(menu_); row < n; ++row) {
    WebKitOptionMenuItem* item = webkit_option_menu_get_item(menu_, row);
    const double top = row * kRowHeight;
    const bool selected = webkit_option_menu_item_is_selected(item);
    if (selected) {
      cairo_set_source_rgb(cr, 0.2, 0.4, 0.85);
      cairo_rectangle(cr, 0, top, rect_.width, kRowHeight);
      cairo_fill(cr);
    }
    const bool enabled = webkit_option_menu_item_is_enabled(item);
    // White on the selected row, else black, or grey when disabled.
    cairo_set_source_rgb(cr,
                         selected  ? 1
                         : enabled ? 0
                                   : 0.5,
                         selected  ? 1
                         : enabled ? 0
                                   : 0.5,
                         selected  ? 1
                         : enabled ? 0
                                   : 0.5);
    pango_layout_set_text(layout, webkit_option_menu_item_get_label(item), -1);
    cairo_move_to(cr, kTextInset * (webkit_option_menu_item_is_group_child(item) ? 3 : 1), top + 2);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_set_line_width(cr, 1);
  // Offset by half a unit, the one-unit line fills whole pixels at scale 1 instead of straddling
  // two.
  cairo_rectangle(cr, 0.5, 0.5, rect_.width - 1, rect_.height - 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // ARGB32 rows are exactly width * 4 bytes, without padding, so one copy takes the whole image.
  // It must happen before the surface, which owns the data, is destroyed.
  std::vector<unsigned char> pixels(data, data + static_cast<size_t>(width) * height * 4);
  cairo_surface_destroy(surface);
  return pixels;
}

}  // namespace cef_engine
