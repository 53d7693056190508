// The renderer's drawing read back from a real OpenGL view on the display:
// page paints whole and in parts, the popup over the page where it fits,
// the update outline, and transparency over the background gradient.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "osr/osr_renderer.h"
#include "platform/desktop/opengl_view.h"
#include "platform/desktop/window.h"
#include "tests/support/wait_until.h"

namespace {

using platform::desktop::OpenGLView;
using platform::desktop::Rect;
using platform::desktop::Window;

constexpr int kWidth = 300;
constexpr int kHeight = 200;

// A page of one colour (0xAARRGGBB, premultiplied) as the browser paints it.
std::vector<uint32_t> Page(uint32_t colour, int width = kWidth, int height = kHeight) {
  return std::vector<uint32_t>(static_cast<size_t>(width) * height, colour);
}

class OsrRendererTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = new Window(Rect{{50, 300}, {kWidth, kHeight}}, platform::desktop::kWindowStyleMaskBorderless);
    view_ = new OpenGLView(Rect{{0, 0}, {kWidth, kHeight}});
    window_->contentView()->addSubview(view_);
    window_->makeKeyAndOrderFront();
    // Drawn once the view's window is on the display at its size.
    ASSERT_TRUE(test_support::RunMainLoopUntil([&] {
      GtkWidget* widget = view_->widget();
      return view_->openGLContext() && gtk_widget_get_mapped(widget) &&
             gtk_widget_get_allocated_width(widget) == kWidth && gtk_widget_get_allocated_height(widget) == kHeight;
    }));
    view_->openGLContext()->MakeCurrent();
  }
  void TearDown() override {
    platform::gl::Context::ClearCurrent();
    window_->close();
  }

  // The drawn pixel at (x, y), top-left origin, as 0xRRGGBB.
  static uint32_t At(int x, int y) {
    uint8_t rgba[4] = {};
    glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t(rgba[0]) << 16 | rgba[1] << 8 | rgba[2];
  }

  static void Paint(client::OsrRenderer& renderer, cef_paint_element_type_t type, const std::vector<CefRect>& dirty,
                    const std::vector<uint32_t>& pixels, int width = kWidth, int height = kHeight) {
    renderer.OnPaint(nullptr, type, dirty, pixels.data(), width, height);
  }

  CefRefPtr<Window> window_;
  CefRefPtr<OpenGLView> view_;
};

client::OsrRenderer::Settings Opaque(bool show_update_rect = false) {
  client::OsrRenderer::Settings settings;
  settings.background_color = 0xFFFFFFFF;
  settings.show_update_rect = show_update_rect;
  return settings;
}

TEST_F(OsrRendererTest, APageIsDrawnWholeThenPatchedWhereItChanged) {
  client::OsrRenderer renderer(Opaque());
  Paint(renderer, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)}, Page(0xFFC81E3C));
  renderer.Render();
  EXPECT_EQ(At(0, 0), 0xC81E3Cu);
  EXPECT_EQ(At(kWidth - 1, kHeight - 1), 0xC81E3Cu);
  // Only the dirty rectangle is taken from the next buffer.
  Paint(renderer, PET_VIEW, {CefRect(10, 20, 30, 40)}, Page(0xFF1E8C28));
  renderer.Render();
  EXPECT_EQ(At(10, 20), 0x1E8C28u);
  EXPECT_EQ(At(39, 59), 0x1E8C28u);
  EXPECT_EQ(At(40, 59), 0xC81E3Cu);
  EXPECT_EQ(At(39, 60), 0xC81E3Cu);
  // A new size takes the whole buffer, whatever the dirty list says.
  Paint(renderer, PET_VIEW, {CefRect(0, 0, 5, 5)}, Page(0xFF0000FF, kWidth, kHeight - 1), kWidth, kHeight - 1);
  renderer.Render();
  EXPECT_EQ(At(150, 100), 0x0000FFu);
}

TEST_F(OsrRendererTest, TheUpdateOutlineIsRedAroundTheFirstDirtyRectangleOnlyWhenAskedFor) {
  for (const bool outline : {false, true}) {
    SCOPED_TRACE(outline);
    client::OsrRenderer renderer(Opaque(outline));
    Paint(renderer, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)}, Page(0xFFFFFFFF));
    Paint(renderer, PET_VIEW, {CefRect(10, 20, 100, 50), CefRect(200, 100, 20, 20)}, Page(0xFFFFFFFF));
    renderer.Render();
    bool red_on_top_edge = false, red_on_left_edge = false;
    for (int y = 19; y <= 21; ++y)
      red_on_top_edge |= At(60, y) == 0xFF0000u;
    for (int x = 10; x <= 12; ++x)
      red_on_left_edge |= At(x, 45) == 0xFF0000u;
    EXPECT_EQ(red_on_top_edge, outline);
    EXPECT_EQ(red_on_left_edge, outline);
    EXPECT_EQ(At(60, 45), 0xFFFFFFu);
    EXPECT_EQ(At(205, 99), 0xFFFFFFu);  // Not around the second rectangle.
  }
}

TEST_F(OsrRendererTest, ATransparentRendererShowsTheGradientThroughTheClearPartsOfThePage) {
  client::OsrRenderer::Settings transparent;
  client::OsrRenderer renderer(transparent);
  std::vector<uint32_t> page = Page(0);
  // An opaque green band across the middle rows.
  for (int y = 90; y < 110; ++y)
    for (int x = 0; x < kWidth; ++x)
      page[y * kWidth + x] = 0xFF1E8C28;
  Paint(renderer, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)}, page);
  renderer.Render();
  const uint32_t top = At(150, 0), bottom = At(150, kHeight - 1);
  EXPECT_GT(top & 0xFF, 0xF0u) << std::hex << top;                // Blue at the top edge,
  EXPECT_GT((bottom >> 16) & 0xFF, 0xF0u) << std::hex << bottom;  // red at the bottom.
  EXPECT_EQ(At(150, 100), 0x1E8C28u);
}

TEST_F(OsrRendererTest, APopupIsMovedInsideThePageAndDrawnOverIt) {
  client::OsrRenderer renderer(Opaque());
  Paint(renderer, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)}, Page(0xFFFFFFFF));
  const struct {
    CefRect requested;
    CefRect clipped;
  } cases[] = {
      {CefRect(-10, -5, 100, 50), CefRect(0, 0, 100, 50)},
      {CefRect(250, 190, 100, 50), CefRect(200, 150, 100, 50)},
      {CefRect(20, 30, 400, 300), CefRect(0, 0, 400, 300)},
  };
  for (const auto& c : cases) {
    renderer.OnPopupSize(nullptr, c.requested);
    EXPECT_EQ(renderer.popup_rect(), c.clipped);
    EXPECT_EQ(renderer.original_popup_rect(), c.requested);
  }
  // An empty request changes nothing.
  renderer.OnPopupSize(nullptr, CefRect(5, 5, 0, 10));
  EXPECT_EQ(renderer.popup_rect(), cases[2].clipped);

  renderer.OnPopupSize(nullptr, CefRect(250, 190, 100, 50));
  Paint(renderer, PET_POPUP, {CefRect(0, 0, 100, 50)}, Page(0xFF1E8C28, 100, 50), 100, 50);
  renderer.Render();
  EXPECT_EQ(At(200, 150), 0x1E8C28u);
  EXPECT_EQ(At(299, 199), 0x1E8C28u);
  EXPECT_EQ(At(199, 150), 0xFFFFFFu);

  // The page shrinking under it moves the popup inside again.
  Paint(renderer, PET_VIEW, {CefRect(0, 0, 200, 150)}, Page(0xFFFFFFFF, 200, 150), 200, 150);
  EXPECT_EQ(renderer.popup_rect(), CefRect(100, 100, 100, 50));

  // A closed popup's paint is not drawn.
  renderer.OnPopupShow(nullptr, false);
  EXPECT_TRUE(renderer.popup_rect().IsEmpty());
  Paint(renderer, PET_POPUP, {CefRect(0, 0, 100, 50)}, Page(0xFF1E8C28, 100, 50), 100, 50);
  renderer.Render();
  EXPECT_EQ(At(150, 120), 0xFFFFFFu);
}

TEST_F(OsrRendererTest, CleanupDeletesTheTextureOfTheCurrentContext) {
  GLuint texture = 0;
  {
    client::OsrRenderer renderer(Opaque());
    Paint(renderer, PET_VIEW, {CefRect(0, 0, kWidth, kHeight)}, Page(0xFFFFFFFF));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, reinterpret_cast<GLint*>(&texture));
    ASSERT_TRUE(glIsTexture(texture));
  }
  EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
