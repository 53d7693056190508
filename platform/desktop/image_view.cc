#include "platform/desktop/image_view.h"

namespace platform::desktop {

ImageView::ImageView(CefRefPtr<Image> image)
    : View(Rect{{0, 0}, image ? image->size() : Size()}), image_(image) {}

}  // namespace platform::desktop
