/*
 * Lays out view containers with a GtkFixed subclass that replaces its size requests and
 * allocation. The view pointer is kept on the widget as qdata, and each allocation reads it from
 * the visible children to choose between a view's frame and the full area. It holds no reference,
 * so ForgetView must run before the view is gone.
 */
#include "platform/desktop/view_widget.h"

#include <algorithm>

#include "platform/desktop/view.h"

namespace platform::desktop {
namespace {

GQuark ViewQuark() {
  static const GQuark quark = g_quark_from_static_string("tillora-view");
  return quark;
}

struct ViewBox {
  GtkFixed parent;
};

struct ViewBoxClass {
  GtkFixedClass parent_class;
};

G_DEFINE_TYPE(ViewBox, view_box, GTK_TYPE_FIXED)

void NoSize(GtkWidget*, gint* minimum, gint* natural) { *minimum = *natural = 0; }

// The child's rectangle inside `area`, which is the container's own.
GdkRectangle PlaceChild(GtkWidget* child, const GtkAllocation& area) {
  GdkRectangle placed = area;
  if (View* view = ViewOfWidget(child)) {
    const Rect frame = view->frame();
    // The container has no GDK window of its own, so children are placed in its parent's window
    // coordinates and need the area's offset.
    placed.x = area.x + static_cast<int>(frame.origin.x);
    // In an area at y 0 of height 100, a frame at y 10 of height 20 lands at 100 - 30 = 70.
    placed.y = area.y + area.height - static_cast<int>(frame.origin.y + frame.size.height);
    placed.width = static_cast<int>(frame.size.width);
    placed.height = static_cast<int>(frame.size.height);
  }
  // GTK asks to be told what a widget needs before it gets its place; a
  // control never gets less than that.
  GtkRequisition minimum;
  gtk_widget_get_preferred_size(child, &minimum, nullptr);
  // The top-left corner stays, so a grown child extends right and down.
  placed.width = std::max(placed.width, minimum.width);
  placed.height = std::max(placed.height, minimum.height);
  return placed;
}

void AllocateChild(GtkWidget* child, gpointer area) {
  if (!gtk_widget_get_visible(child))
    return;
  GdkRectangle placed = PlaceChild(child, *static_cast<GtkAllocation*>(area));
  gtk_widget_size_allocate(child, &placed);
}

void Allocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  gtk_container_forall(GTK_CONTAINER(widget), AllocateChild, allocation);
}

void view_box_class_init(ViewBoxClass* view_class) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(view_class);
  widget_class->get_preferred_width = NoSize;
  widget_class->get_preferred_height = NoSize;
  widget_class->size_allocate = Allocate;
}

void view_box_init(ViewBox*) {}

}  // namespace

GtkWidget* NewViewWidget(View* view) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(view_box_get_type(), nullptr));
  // Turns the floating reference into an owned one, so the widget survives being taken out of a
  // container.
  g_object_ref_sink(widget);
  g_object_set_qdata(G_OBJECT(widget), ViewQuark(), view);
  return widget;
}

View* ViewOfWidget(GtkWidget* widget) {
  return static_cast<View*>(g_object_get_qdata(G_OBJECT(widget), ViewQuark()));
}

void ForgetView(GtkWidget* widget) { g_object_set_qdata(G_OBJECT(widget), ViewQuark(), nullptr); }

}  // namespace platform::desktop
