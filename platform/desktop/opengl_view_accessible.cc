/*
 * Defines a drawing area type that holds a pointer to its view, and an accessible type whose ATK
 * methods ask that view for their answers. Each query goes through SpeakingView first, and when
 * the view is gone or ignored the parent class answers. NewOpenGLArea sets the pointer and
 * ForgetOpenGLView clears it, so the area and its accessible object can outlive the view.
 * Notifications run the other way, from the view to ATK, with the focused element remembered
 * between them.
 */
#include "platform/desktop/opengl_view_accessible.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/desktop/opengl_view.h"

namespace platform::desktop {
namespace {

// The parent has to come first, because GObject treats a pointer to the instance as a pointer to
// its parent. GObject zero-fills new instances, so view starts as null.
struct OpenGLArea {
  GtkDrawingArea parent;
  OpenGLView* view;
};

struct OpenGLAreaClass {
  GtkDrawingAreaClass parent_class;
};

struct OpenGLAreaAccessible {
  GtkWidgetAccessible parent;
  // The element last told it has the focus; cleared when it goes.
  AtkObject* focused;
  // Owned here, since ATK's callers get a const string that they don't free.
  gchar* description;
};

struct OpenGLAreaAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};

G_DEFINE_TYPE(OpenGLAreaAccessible, opengl_area_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)
G_DEFINE_TYPE(OpenGLArea, opengl_area, GTK_TYPE_DRAWING_AREA)

OpenGLAreaAccessible* AccessibleOf(AtkObject* object) { return reinterpret_cast<OpenGLAreaAccessible*>(object); }

// The view that speaks for the area, unless it says it is ignored.
OpenGLView* SpeakingView(AtkObject* object) {
  // Null once the widget has been destroyed, while a client may still hold the accessible object.
  GtkWidget* area = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  OpenGLView* view = area ? reinterpret_cast<OpenGLArea*>(area)->view : nullptr;
  return view && !view->accessibilityIsIgnored() ? view : nullptr;
}

AtkObjectClass* BaseClass() { return ATK_OBJECT_CLASS(opengl_area_accessible_parent_class); }

AtkRole GetRole(AtkObject* object) {
  return SpeakingView(object) ? ATK_ROLE_PANEL : BaseClass()->get_role(object);
}

const gchar* GetDescription(AtkObject* object) {
  OpenGLView* view = SpeakingView(object);
  if (!view)
    return BaseClass()->get_description ? BaseClass()->get_description(object) : nullptr;
  OpenGLAreaAccessible* accessible = AccessibleOf(object);
  // The string returned last time dies here, so a caller that needs it longer must copy it.
  g_free(accessible->description);
  accessible->description = g_strdup(view->accessibilityDescription().c_str());
  return accessible->description;
}

AtkAttributeSet* GetAttributes(AtkObject* object) {
  AtkAttributeSet* attributes = BaseClass()->get_attributes ? BaseClass()->get_attributes(object) : nullptr;
  if (OpenGLView* view = SpeakingView(object)) {
    // The caller frees the whole list with its names and values, so each part is allocated with
    // GLib. The value goes in front of the parent's attributes, which are kept.
    auto* value = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    value->name = g_strdup("value");
    value->value = g_strdup(view->accessibilityValue().c_str());
    attributes = g_slist_prepend(attributes, value);
  }
  return attributes;
}

gint GetNChildren(AtkObject* object) {
  OpenGLView* view = SpeakingView(object);
  if (view)
    return static_cast<gint>(view->accessibilityChildren().size());
  return BaseClass()->get_n_children ? BaseClass()->get_n_children(object) : 0;
}

AtkObject* RefChild(AtkObject* object, gint index) {
  OpenGLView* view = SpeakingView(object);
  if (!view)
    return BaseClass()->ref_child ? BaseClass()->ref_child(object, index) : nullptr;
  // The list is fetched anew and may be shorter than when the children were counted, so the index
  // is checked against it: with 3 children, 0 to 2 are valid.
  const std::vector<AtkObject*> children = view->accessibilityChildren();
  if (index < 0 || index >= static_cast<gint>(children.size()))
    return nullptr;
  // ATK expects a new reference that the caller releases; the view keeps its own.
  return ATK_OBJECT(g_object_ref(children[static_cast<size_t>(index)]));
}

void Finalize(GObject* object) {
  OpenGLAreaAccessible* accessible = AccessibleOf(ATK_OBJECT(object));
  // The weak pointer is the address of a field in this object. Left registered, the element's end
  // would write into freed memory.
  if (accessible->focused)
    g_object_remove_weak_pointer(G_OBJECT(accessible->focused), reinterpret_cast<gpointer*>(&accessible->focused));
  g_free(accessible->description);
  G_OBJECT_CLASS(opengl_area_accessible_parent_class)->finalize(object);
}

void opengl_area_accessible_class_init(OpenGLAreaAccessibleClass* accessible_class) {
  G_OBJECT_CLASS(accessible_class)->finalize = Finalize;
  AtkObjectClass* object_class = ATK_OBJECT_CLASS(accessible_class);
  object_class->get_role = GetRole;
  object_class->get_description = GetDescription;
  object_class->get_attributes = GetAttributes;
  object_class->get_n_children = GetNChildren;
  object_class->ref_child = RefChild;
}

void opengl_area_accessible_init(OpenGLAreaAccessible*) {}

void opengl_area_class_init(OpenGLAreaClass* area_class) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(area_class), opengl_area_accessible_get_type());
  // GetRole falls back to this role while no view speaks.
  gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(area_class), ATK_ROLE_DRAWING_AREA);
}

void opengl_area_init(OpenGLArea*) {}

// The focus moved to `focused`: the element told before hears it lost it,
// the new one that it has it.
void FocusMoved(AtkObject* object, AtkObject* focused) {
  OpenGLAreaAccessible* accessible = AccessibleOf(object);
  // When the same element is told again, the weak pointer stays as it is and only the notice below
  // is repeated.
  if (accessible->focused != focused) {
    if (AtkObject* before = accessible->focused) {
      g_object_remove_weak_pointer(G_OBJECT(before), reinterpret_cast<gpointer*>(&accessible->focused));
      // Cleared before the notice goes out, so code that runs in answer to it doesn't find the old
      // element still recorded as focused.
      accessible->focused = nullptr;
      atk_object_notify_state_change(before, ATK_STATE_FOCUSED, FALSE);
    }
    accessible->focused = focused;
    if (focused)
      g_object_add_weak_pointer(G_OBJECT(focused), reinterpret_cast<gpointer*>(&accessible->focused));
  }
  if (focused)
    atk_object_notify_state_change(focused, ATK_STATE_FOCUSED, TRUE);
}

}  // namespace

GtkWidget* NewOpenGLArea(OpenGLView* view) {
  GtkWidget* area = GTK_WIDGET(g_object_new(opengl_area_get_type(), nullptr));
  // Set only after construction, so the view is still null while GTK builds the area.
  reinterpret_cast<OpenGLArea*>(area)->view = view;
  return area;
}

void ForgetOpenGLView(GtkWidget* area) { reinterpret_cast<OpenGLArea*>(area)->view = nullptr; }

void PostAccessibilityNotification(GtkWidget* area, AccessibilityNotification notification, AtkObject* element) {
  AtkObject* object = gtk_widget_get_accessible(area);
  switch (notification) {
    case AccessibilityNotification::kFocusedUIElementChanged:
      // A null element means that nothing has the focus now: the one before hears that it lost it,
      // and no other is told.
      FocusMoved(object, element);
      break;
    case AccessibilityNotification::kTitleChanged:
      g_object_notify(G_OBJECT(object), "accessible-name");
      break;
    case AccessibilityNotification::kValueChanged:
      g_object_notify(G_OBJECT(object), "accessible-value");
      break;
  }
}

}  // namespace platform::desktop
