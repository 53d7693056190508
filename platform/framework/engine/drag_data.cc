#include "platform/framework/engine/drag_data.h"

#include "platform/framework/engine/drag_data_value.h"

#include <gtk/gtk.h>

#include <cstring>

namespace cef_engine {
namespace {

class DragData : public DragDataValue {
 public:
  DragData(bool link, bool fragment) : link_(link), fragment_(fragment) {}

  bool IsLink() override { return link_; }
  bool IsFragment() override { return fragment_; }
  // Files come as a list of addresses too; which they are shows only in
  // the dropped data.
  bool IsFile() override { return false; }

 private:
  const bool link_;
  const bool fragment_;
};

bool Offers(GdkDragContext* context, const char* target) {
  for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next) {
    char* name = gdk_atom_name(GDK_POINTER_TO_ATOM(item->data));
    const bool same = name && std::strcmp(name, target) == 0;
    g_free(name);
    if (same)
      return true;
  }
  return false;
}

}  // namespace

CefRefPtr<CefDragData> MakeDragData(GdkDragContext* context) {
  // A drag that offers addresses is of links (or files) even when it also
  // offers their text.
  const bool link = Offers(context, "text/uri-list") || Offers(context, "_NETSCAPE_URL");
  const bool fragment = !link && (Offers(context, "text/html") || Offers(context, "text/plain") ||
                                  Offers(context, "text/plain;charset=utf-8") || Offers(context, "UTF8_STRING"));
  return new DragData(link, fragment);
}

cef_drag_operations_mask_t DragOperationsOf(GdkDragContext* context) {
  const GdkDragAction actions = gdk_drag_context_get_actions(context);
  int mask = DRAG_OPERATION_NONE;
  if (actions & GDK_ACTION_COPY)
    mask |= DRAG_OPERATION_COPY;
  if (actions & GDK_ACTION_LINK)
    mask |= DRAG_OPERATION_LINK;
  if (actions & GDK_ACTION_MOVE)
    mask |= DRAG_OPERATION_MOVE;
  if (actions & GDK_ACTION_PRIVATE)
    mask |= DRAG_OPERATION_PRIVATE;
  return static_cast<cef_drag_operations_mask_t>(mask);
}

}  // namespace cef_engine
