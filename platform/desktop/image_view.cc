/*
 * Shows an image by loading its file into a GtkImage, scaled to the size the image has when the
 * view is built; a later setSize on the image doesn't rescale it. The alignment places that widget
 * and is remembered even when there is none.
 */
#include "platform/desktop/image_view.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace platform::desktop {
namespace {

// The picture at the size the image is drawn at; null when the file does not
// load.
GtkWidget* NewImageWidget(const Image& image) {
  // The loader doesn't accept a size of 0, so a width of 0.5, truncated to 0, becomes 1.
  const int width = std::max(1, static_cast<int>(image.size().width));
  const int height = std::max(1, static_cast<int>(image.size().height));
  // FALSE gives up the aspect ratio: a 40 x 20 picture set to 30 x 30 is stretched to fill it.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(image.path().c_str(), width, height, FALSE, nullptr);
  if (!pixbuf)
    return nullptr;
  GtkWidget* widget = gtk_image_new_from_pixbuf(pixbuf);
  // The widget holds its own reference to the pixbuf.
  g_object_unref(pixbuf);
  return widget;
}

}  // namespace

ImageView::ImageView(CefRefPtr<Image> image)
    : View(Rect{{0, 0}, image ? image->size() : Size()}), image_(image) {
  if (widget() && image_)
    setContentWidget(NewImageWidget(*image_));
  setImageAlignment(image_alignment_);
}

void ImageView::setImageAlignment(int alignment) {
  image_alignment_ = alignment;
  if (!contentWidget())
    return;
  gtk_widget_set_halign(contentWidget(), GTK_ALIGN_CENTER);
  gtk_widget_set_valign(contentWidget(), alignment == kImageAlignBottom ? GTK_ALIGN_END : GTK_ALIGN_CENTER);
}

}  // namespace platform::desktop
