// The view speaks for the page: from the first tree change on it is a group
// whose only child is the page's root node, described as the root is.
#include "osr/browser_opengl_view.h"
#include "osr/osr_accessibility_node.h"
#include "osr/osr_ax_node_object.h"

namespace client {

void BrowserOpenGLView::UpdateAccessibilityTree(CefRefPtr<CefValue> value) {
  if (!accessibility_helper_)
    accessibility_helper_ = std::make_unique<OsrAccessibilityHelper>(value, getBrowser());
  else
    accessibility_helper_->UpdateAccessibilityTree(value);
  postAccessibilityNotification(platform::desktop::AccessibilityNotification::kValueChanged);
}

std::string BrowserOpenGLView::accessibilityDescription() const {
  OsrAXNode* root = accessibility_helper_ ? accessibility_helper_->GetRootNode() : nullptr;
  return root ? root->description().ToString() : std::string();
}

std::string BrowserOpenGLView::accessibilityValue() const {
  OsrAXNode* root = accessibility_helper_ ? accessibility_helper_->GetRootNode() : nullptr;
  return root ? root->value().ToString() : std::string();
}

std::vector<AtkObject*> BrowserOpenGLView::accessibilityChildren() const {
  OsrAXNode* root = accessibility_helper_ ? accessibility_helper_->GetRootNode() : nullptr;
  if (!root)
    return {};
  return {ATK_OBJECT(root->GetNativeAccessibleObject(nullptr))};
}

AtkObject* BrowserOpenGLView::accessibilityFocusedUIElement() const {
  OsrAXNode* focused = accessibility_helper_ ? accessibility_helper_->GetFocusedNode() : nullptr;
  return focused ? ATK_OBJECT(focused->GetNativeAccessibleObject(nullptr)) : nullptr;
}

}  // namespace client
