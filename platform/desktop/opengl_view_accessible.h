// The drawing area an OpenGL view shows on the display, with an accessible
// object that asks the view what to tell assistive technology (Cocoa's
// NSAccessibility, as a view answers it): while the view says it is
// ignored, the area's own answers stand; afterwards the view is a group
// whose children, description, value and focused element it gives.
#pragma once

typedef struct _AtkObject AtkObject;
typedef struct _GtkWidget GtkWidget;

namespace platform::desktop {

class OpenGLView;

// Cocoa's accessibility notifications a view posts.
enum class AccessibilityNotification {
  kFocusedUIElementChanged,
  kTitleChanged,
  kValueChanged,
};

// A new drawing area for `view`, floating as GTK's own new widgets are.
GtkWidget* NewOpenGLArea(OpenGLView* view);
// The view goes: its area's accessible object answers as a plain one.
void ForgetOpenGLView(GtkWidget* area);
// What assistive technology hears of `notification` on the area's object;
// `element` is the one a focus change went to (ATK tells the element, not
// the view).
void PostAccessibilityNotification(GtkWidget* area, AccessibilityNotification notification, AtkObject* element);

}  // namespace platform::desktop
