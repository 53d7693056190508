// The borderless window of every normal root window. While the web
// application loads behind the hidden browser view it shows a logo with a
// row of six dots that light up one after another.
#pragma once

#include <chrono>
#include <vector>

#include "platform/desktop/image_view.h"
#include "platform/desktop/timer.h"
#include "platform/desktop/window.h"

class NoTitleWindow : public platform::desktop::Window {
 public:
  using Duration = platform::RunLoop::Duration;

  // Starts the animation with one step per `period`.
  NoTitleWindow(const platform::desktop::Rect& content_rect, unsigned style_mask,
                Duration period = std::chrono::milliseconds(100));

  std::string className() const override { return "NoTitleWindow"; }
  // Lays the picture out again for the new size.
  void setFrame(const platform::desktop::Rect& frame, bool display) override;
  void setContentView(CefRefPtr<platform::desktop::View> view) override;
  bool canBecomeKeyWindow() const override { return true; }
  bool canBecomeMainWindow() const override { return true; }
  // A closed window stops animating.
  void close() override;

  // One animation step.
  void PointRool(platform::desktop::Timer* timer);
  // Stops the animation; the dots keep their last state.
  void CloseTimer();
  bool IsAnimating() const { return timer != nullptr; }

 protected:
  ~NoTitleWindow() override;

 private:
  CefRefPtr<platform::desktop::ImageView> StartImageview;
  std::vector<CefRefPtr<platform::desktop::ImageView>> _pointArray;
  CefRefPtr<platform::desktop::Timer> timer;
  int index = 0;
};
