// What a drag coming into a web view offers, as the framework describes it:
// its kinds from the targets the drag's source offers. The data itself
// comes only with the drop, so the link's address and the fragment's text
// are not known yet when the client is asked.
#pragma once

#include "include/cef_drag_handler.h"

typedef struct _GdkDragContext GdkDragContext;

namespace cef_engine {

CefRefPtr<CefDragData> MakeDragData(GdkDragContext* context);
// The operations the drag's source allows, in the framework's terms.
cef_drag_operations_mask_t DragOperationsOf(GdkDragContext* context);

}  // namespace cef_engine
