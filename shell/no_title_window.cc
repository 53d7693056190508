/*
 * Shows a logo and a row of dots, animated by a repeating timer. The constructor builds the views
 * and starts the timer, whose ticks call PointRool; setFrame computes where the logo and dots
 * stand. Both close and the destructor stop the timer through CloseTimer, because its callback
 * holds a bare pointer to the window.
 */
#include "shell/no_title_window.h"

using platform::desktop::Color;
using platform::desktop::Image;
using platform::desktop::ImageView;
using platform::desktop::MakeRect;
using platform::desktop::Rect;
using platform::desktop::Size;
using platform::desktop::Timer;
using platform::desktop::View;

namespace {

constexpr int kDotCount = 6;
constexpr Size kLogoSize{264, 42};
// The image is narrower than its view, 3 against 5, which leaves space between dots although their
// views touch.
constexpr Size kDotImageSize{3, 3};
constexpr Size kDotViewSize{5, 42};
constexpr double kDotGap = 4;
constexpr double kDotRise = 10;
const Color kStartBackground{249 / 255.0f, 249 / 255.0f, 249 / 255.0f, 1};

CefRefPtr<Image> ImageOfSize(const char* name, Size size) {
  CefRefPtr<Image> image = Image::imageNamed(name);
  // An image that is not found stays null and is passed on as such.
  if (image)
    image->setSize(size);
  return image;
}

}  // namespace

NoTitleWindow::NoTitleWindow(const Rect& content_rect, unsigned style_mask, Duration period)
    : Window(content_rect, style_mask) {
  setStyleMask(style_mask);
  setOpaque(true);
  setBackgroundColor(kStartBackground);
  setCollectionBehavior(platform::desktop::kWindowCollectionBehaviorManaged);
  setHasShadow(true);

  StartImageview = new ImageView(ImageOfSize("icon_qidong", kLogoSize));
  contentView()->addSubview(StartImageview);
  for (int i = 0; i < kDotCount; ++i) {
    CefRefPtr<ImageView> dot = new ImageView(ImageOfSize("icon_qidong_circle", kDotImageSize));
    dot->setHidden(true);
    dot->setFrameSize(kDotViewSize);
    dot->setImageAlignment(platform::desktop::kImageAlignBottom);
    _pointArray.push_back(dot);
    contentView()->addSubview(dot);
  }
  // The timer does not hold the window: the window stops it before it goes.
  timer = Timer::scheduledTimer(period, true, [this](Timer* fired) { PointRool(fired); });
}

NoTitleWindow::~NoTitleWindow() { CloseTimer(); }

// Shows the dots up to index and hides the rest. With six dots, index 0 shows one and index 5 all
// six; index 6 shows all six again before the return to 0, so a round takes seven ticks and the
// full row stays for two.
void NoTitleWindow::PointRool(Timer*) {
  const int count = static_cast<int>(_pointArray.size());
  for (int i = 0; i < count; ++i)
    _pointArray[i]->setHidden(i > index);
  index = index < count ? index + 1 : 0;
}

void NoTitleWindow::CloseTimer() {
  // Makes a second call harmless: a closed window comes here again from its destructor.
  if (!timer)
    return;
  timer->invalidate();
  timer = nullptr;
}

void NoTitleWindow::close() {
  CloseTimer();
  Window::close();
}

void NoTitleWindow::setFrame(const Rect& frame, bool display) {
  Window::setFrame(frame, display);
  const double width = frame.size.width;
  const double height = frame.size.height;
  // Centred across the width, with its origin at half the height: a width of 800 puts the logo at
  // 400 - 132 = 268, so it ends at 532.
  StartImageview->setFrame(MakeRect(width * 0.5 - kLogoSize.width / 2, height * 0.5, kLogoSize.width, kLogoSize.height));
  const Rect logo = StartImageview->frame();
  for (size_t i = 0; i < _pointArray.size(); ++i) {
    const Rect dot = _pointArray[i]->frame();
    // The gap is added once, after the logo; the dots then follow at their own width. With the
    // logo ending at 532 and dots 5 wide, they start at 536, 541, 546 and so on.
    _pointArray[i]->setFrame(MakeRect(logo.maxX() + i * dot.size.width + kDotGap, height * 0.5 + kDotRise,
                                      dot.size.width, dot.size.height));
    // The whole row shows until the next tick hides part of it again.
    _pointArray[i]->setHidden(false);
  }
}

void NoTitleWindow::setContentView(CefRefPtr<View> view) {
  if (view) {
    // Asked for first, since the next lines use the layer. A null view skips this and goes
    // straight to the base class.
    view->setWantsLayer(true);
    view->layer()->frame = view->frame();
    view->layer()->cornerRadius = 0;
    view->layer()->masksToBounds = true;
  }
  Window::setContentView(view);
}
