#pragma once

#include "platform/desktop/image.h"
#include "platform/desktop/view.h"

namespace platform::desktop {

// Where an image view places its image (Cocoa's values).
enum ImageAlignment {
  kImageAlignCenter = 0,
  kImageAlignBottom = 5,
};

// Shows an image (a GtkImage) at the size the image was given, placed in the
// view by the alignment.
class ImageView : public View {
 public:
  // A view of the image's size at the origin; an empty one without an image.
  explicit ImageView(CefRefPtr<Image> image);

  // Null when the view shows nothing.
  CefRefPtr<Image> image() const { return image_; }
  int imageAlignment() const { return image_alignment_; }
  void setImageAlignment(int alignment);

 private:
  CefRefPtr<Image> image_;
  int image_alignment_ = kImageAlignCenter;
};

}  // namespace platform::desktop
