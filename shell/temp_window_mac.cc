/*
 * Owns a tiny borderless window and publishes its owner through a file-level pointer, which the
 * static lookup reads.
 */
#include "shell/temp_window_mac.h"

namespace client {
namespace {

TempWindowMac* g_temp_window = nullptr;

}  // namespace

TempWindowMac::TempWindowMac()
    : window_(new platform::desktop::Window(platform::desktop::MakeRect(0, 0, 1, 1),
                                            platform::desktop::kWindowStyleMaskBorderless)) {
  g_temp_window = this;
}

TempWindowMac::~TempWindowMac() {
  // Cleared before the close, so a lookup made meanwhile gets null.
  g_temp_window = nullptr;
  window_->close();
}

platform::desktop::View* TempWindowMac::GetWindowHandle() {
  return g_temp_window ? g_temp_window->window_->contentView() : nullptr;
}

}  // namespace client
