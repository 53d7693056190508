// GTK's drag and drop under the OpenGL view's responder methods. The view
// begins drags from the button held on it and answers each target when a
// receiver asks; a promised file goes by the X direct-save protocol. Drags
// over the view are asked for their data once, on entering, since Cocoa's
// destination reads its pasteboard at once where GTK's data comes later.
#include <gtk/gtk.h>

#include "platform/desktop/opengl_view.h"

namespace platform::desktop {
namespace {

// Names both the target a receiver asks for and the property on the source window through which
// the two sides pass the file's name and address.
constexpr char kDirectSave[] = "XdndDirectSave0";
// What is read of an incoming drag: its files, and its text in the first
// of these forms it offers.
constexpr char kUriList[] = "text/uri-list";
// The order is the preference. Since the search stops at the first match, a drag is asked for at
// most two things: its files and one form of text.
const char* const kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"};

OpenGLView* Of(gpointer view) { return static_cast<OpenGLView*>(view); }

// Generic and move both become GDK's move: 21 (1, 4 and 16) gives copy and move.
GdkDragAction ActionsOf(unsigned ops) {
  int actions = 0;
  if (ops & 1)
    actions |= GDK_ACTION_COPY;
  if (ops & 2)
    actions |= GDK_ACTION_LINK;
  if (ops & (4 | 16))
    actions |= GDK_ACTION_MOVE;
  if (ops & 8)
    actions |= GDK_ACTION_PRIVATE;
  return GdkDragAction(actions);
}

// Not an exact inverse of ActionsOf: a move comes back as 16 alone, so an operation of 4 sent
// through both becomes 16.
unsigned OperationsOf(GdkDragAction actions) {
  unsigned ops = 0;
  if (actions & GDK_ACTION_COPY)
    ops |= 1;
  if (actions & GDK_ACTION_LINK)
    ops |= 2;
  if (actions & GDK_ACTION_MOVE)
    ops |= 16;
  if (actions & GDK_ACTION_PRIVATE)
    ops |= 8;
  return ops;
}

// The one action of `op` GDK reports, the first of copy, move and link.
GdkDragAction ActionOf(unsigned op, GdkDragAction offered) {
  // The order settles ties. An op of 17 (copy and move) gives copy when the source offers both,
  // and move when it offers only that. An op of 0 matches nothing and refuses the drag.
  for (const GdkDragAction action : {GDK_ACTION_COPY, GDK_ACTION_MOVE, GDK_ACTION_LINK, GDK_ACTION_PRIVATE}) {
    if ((ActionsOf(op) & action) && (offered & action))
      return action;
  }
  return GdkDragAction(0);
}

std::string NameOf(GdkAtom atom) {
  // GDK hands over a new string, which is freed here once copied.
  gchar* name = gdk_atom_name(atom);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

bool Offers(GdkDragContext* context, const char* target) {
  for (GList* item = gdk_drag_context_list_targets(context); item; item = item->next) {
    if (NameOf(GDK_POINTER_TO_ATOM(item->data)) == target)
      return true;
  }
  return false;
}

// The folder of the file address the receiver wrote on the drag's source
// window; empty when there is none or it is no local file.
std::string DirectSaveFolder(GdkDragContext* context) {
  GdkWindow* source = gdk_drag_context_get_source_window(context);
  guchar* data = nullptr;
  gint length = 0;
  // The protocol's type is text/plain; any type the receiver used is read.
  if (!source || !gdk_property_get(source, gdk_atom_intern_static_string(kDirectSave), GDK_NONE, 0, 4096, FALSE,
                                   nullptr, nullptr, &length, &data))
    return std::string();
  const std::string address(reinterpret_cast<const char*>(data), length > 0 ? size_t(length) : 0);
  g_free(data);
  gchar* path = g_filename_from_uri(address.c_str(), nullptr, nullptr);
  if (!path)
    return std::string();
  gchar* folder = g_path_get_dirname(path);
  std::string result = folder;
  g_free(folder);
  g_free(path);
  return result;
}

void DataGet(GtkWidget*, GdkDragContext* context, GtkSelectionData* selection, guint, guint, gpointer view) {
  Of(view)->onDragDataGet(context, selection);
}
void DragEnd(GtkWidget*, GdkDragContext* context, gpointer view) { Of(view)->onDragEnd(context); }
// GTK sends this before drag-end, so the flag is set by the time onDragEnd reads it. FALSE leaves
// GTK to show its usual sign of a failed drag.
gboolean DragFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer view) {
  Of(view)->onDragFailed();
  return FALSE;
}
gboolean DragMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer view) {
  return Of(view)->onDragMotion(context, x, y, time);
}
void DragLeave(GtkWidget*, GdkDragContext*, guint, gpointer view) { Of(view)->onDragLeave(); }
gboolean DragDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer view) {
  return Of(view)->onDragDrop(context, x, y, time);
}
void DataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
                  gpointer view) {
  Of(view)->onDragDataReceived(context, selection, time);
}
// The source removes itself by this return value, so onRequestNext clears its stored id first;
// removing it a second time would be an error.
gboolean RequestNext(gpointer view) {
  Of(view)->onRequestNext();
  return G_SOURCE_REMOVE;
}

gboolean DeferredLeave(gpointer view) {
  Of(view)->onDeferredLeave();
  return G_SOURCE_REMOVE;
}

}  // namespace

// All of these carry this pointer as their data, which is how the destructor disconnects them
// together with the other signals.
void OpenGLView::connectDragSignals() {
  g_signal_connect(area_, "drag-data-get", G_CALLBACK(DataGet), this);
  g_signal_connect(area_, "drag-end", G_CALLBACK(DragEnd), this);
  g_signal_connect(area_, "drag-failed", G_CALLBACK(DragFailed), this);
  g_signal_connect(area_, "drag-motion", G_CALLBACK(DragMotion), this);
  g_signal_connect(area_, "drag-leave", G_CALLBACK(DragLeave), this);
  g_signal_connect(area_, "drag-drop", G_CALLBACK(DragDrop), this);
  g_signal_connect(area_, "drag-data-received", G_CALLBACK(DataReceived), this);
}

void OpenGLView::keepButtonEvent(const GdkEvent* event) {
  if (last_button_event_)
    gdk_event_free(last_button_event_);
  // GDK's event is only lent for the length of its handler, so a copy is kept. Null just frees the
  // one before.
  last_button_event_ = event ? gdk_event_copy(event) : nullptr;
}

bool OpenGLView::beginDragging(const Point& point, const std::vector<std::string>& targets, unsigned allowed_ops,
                               const std::string& promised_file) {
  if (!area_ || !gtk_widget_get_realized(area_))
    return false;
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  for (const std::string& target : targets)
    gtk_target_list_add(list, gdk_atom_intern(target.c_str(), FALSE), 0, 0);
  // Cleared for each drag, or an earlier failure would make this one end with operation 0.
  drag_failed_ = false;
  GdkDragContext* context = gtk_drag_begin_with_coordinates(area_, list, ActionsOf(allowed_ops), 1,
                                                            last_button_event_, int(point.x), int(point.y));
  gtk_target_list_unref(list);
  if (!context)
    return false;
  // The property first holds the bare file name on offer. The receiver replaces it with the full
  // address it wants, which DirectSaveFolder reads when the data is asked for.
  GdkWindow* source = gdk_drag_context_get_source_window(context);
  if (source && !promised_file.empty()) {
    gdk_property_change(source, gdk_atom_intern_static_string(kDirectSave), gdk_atom_intern_static_string("text/plain"),
                        8, GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(promised_file.data()),
                        int(promised_file.size()));
  }
  return true;
}

void OpenGLView::onDragDataGet(GdkDragContext* context, GtkSelectionData* selection) {
  GdkAtom target = gtk_selection_data_get_target(selection);
  std::string data;
  if (NameOf(target) == kDirectSave) {
    // The receiver wrote where it wants the file; "S" says it is there.
    const std::string folder = DirectSaveFolder(context);
    // The view is asked to write the file only when there is a folder to write to. "E" reports an
    // error, either for want of a folder or because nothing was written.
    data = !folder.empty() && !namesOfPromisedFilesDroppedAtDestination(folder).empty() ? "S" : "E";
  } else {
    data = provideDataForType(NameOf(target));
  }
  gtk_selection_data_set(selection, target, 8, reinterpret_cast<const guchar*>(data.data()), int(data.size()));
}

void OpenGLView::onDragEnd(GdkDragContext* context) {
  GdkWindow* source = gdk_drag_context_get_source_window(context);
  // The property belongs to this drag alone; left in place, its file name would still be there for
  // the next one.
  if (source)
    gdk_property_delete(source, gdk_atom_intern_static_string(kDirectSave));
  int x = 0, y = 0;
  if (GdkDevice* pointer = gdk_drag_context_get_device(context))
    gdk_device_get_position(pointer, nullptr, &x, &y);
  // The context may still name an action after a failure, so the flag decides first. A successful
  // move reports 16.
  const unsigned op = drag_failed_ ? 0 : OperationsOf(gdk_drag_context_get_selected_action(context));
  draggedImageEndedAt(Point{double(x), double(y)}, op);
}

void OpenGLView::registerForDraggedTypes(const std::vector<std::string>& targets) {
  if (!area_)
    return;
  // The entries only point into the strings of targets, which stay alive through the call below.
  std::vector<GtkTargetEntry> entries;
  for (const std::string& target : targets)
    entries.push_back({const_cast<char*>(target.c_str()), 0, 0});
  // With no defaults GTK neither answers a motion, fetches data nor finishes a drop by itself, so
  // the handlers below have to do all three.
  gtk_drag_dest_set(area_, GtkDestDefaults(0), entries.data(), int(entries.size()),
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_PRIVATE));
}

OpenGLView::DraggingInfo OpenGLView::draggingInfo(GdkDragContext* context, int x, int y) const {
  DraggingInfo info;
  GtkWidget* toplevel = gtk_widget_get_toplevel(area_);
  int tx = x, ty = y;
  if (gtk_widget_is_toplevel(toplevel))
    gtk_widget_translate_coordinates(area_, toplevel, x, y, &tx, &ty);
  // Flipped to a bottom-left origin as eventFrom does it: 40 from the top of a toplevel 600 high
  // gives 560.
  info.location = Point{double(tx), double(gtk_widget_get_allocated_height(toplevel) - ty)};
  info.sourceOperationMask = OperationsOf(gdk_drag_context_get_actions(context));
  // Drag signals carry no modifier state, so it is read from the keyboard as it is now.
  const guint state = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(gtk_widget_get_display(area_)));
  const struct {
    guint mask;
    unsigned flag;
  } modifiers[] = {{GDK_LOCK_MASK, kEventModifierFlagCapsLock},
                   {GDK_SHIFT_MASK, kEventModifierFlagShift},
                   {GDK_CONTROL_MASK, kEventModifierFlagControl},
                   {GDK_MOD1_MASK, kEventModifierFlagOption},
                   {GDK_META_MASK | GDK_SUPER_MASK, kEventModifierFlagCommand}};
  for (const auto& modifier : modifiers) {
    if (state & modifier.mask)
      info.modifierFlags |= modifier.flag;
  }
  // A copy of what has arrived so far. The view first hears of a drag when no request is pending,
  // so by then it is complete.
  info.pasteboard = incoming_data_;
  return info;
}

bool OpenGLView::onDragMotion(GdkDragContext* context, int x, int y, unsigned time) {
  // The drag came back before the waiting leave ran, so for the view it never left.
  if (deferred_leave_) {
    g_source_remove(deferred_leave_);
    deferred_leave_ = 0;
  }
  // A different context means a new drag, so what is left of the old one is dropped first. The
  // list of targets is filled before the first request, because an answer that comes at once needs
  // it in onDragDataReceived.
  if (incoming_ != context) {
    endIncomingDrag();
    // The reference keeps the context alive for the idle request, and keeps its address from being
    // reused, which the comparisons with incoming_ rely on.
    incoming_ = GDK_DRAG_CONTEXT(g_object_ref(context));
    if (Offers(context, kUriList))
      incoming_pending_.push_back(kUriList);
    for (const char* target : kTextTargets) {
      if (Offers(context, target)) {
        incoming_pending_.push_back(target);
        break;
      }
    }
    // The view's own drag answers at once, before this returns.
    if (!incoming_pending_.empty())
      gtk_drag_get_data(area_, context, gdk_atom_intern(incoming_pending_.front().c_str(), FALSE), time);
  }
  incoming_x_ = x;
  incoming_y_ = y;
  unsigned op = 0;
  // Reached with nothing pending when the drag offers none of the wanted targets; the view then
  // enters with an empty pasteboard. If the data came during the call above, the view has already
  // entered and gets an update instead.
  if (!incoming_entered_ && incoming_pending_.empty()) {
    incoming_entered_ = true;
    op = draggingEntered(draggingInfo(context, x, y));
  } else if (incoming_entered_) {
    op = draggingUpdated(draggingInfo(context, x, y));
  }
  // While data is still awaited op is 0 and no action is reported; onDragDataReceived sends the
  // real answer later.
  gdk_drag_status(context, ActionOf(op, gdk_drag_context_get_actions(context)), time);
  return TRUE;
}

// GTK leaves a drop's target before dropping on it: the leave waits a turn
// of the main loop, and a drop or a move back cancels it.
void OpenGLView::onDragLeave() {
  if (incoming_ && !deferred_leave_)
    deferred_leave_ = g_idle_add(DeferredLeave, this);
}

void OpenGLView::onDeferredLeave() {
  // Cleared first, because endIncomingDrag would otherwise remove the source that is running now.
  deferred_leave_ = 0;
  // A drag that left before its data came was never announced, so the view hears no exit for it.
  if (incoming_entered_)
    draggingExited();
  endIncomingDrag();
}

bool OpenGLView::onDragDrop(GdkDragContext* context, int x, int y, unsigned time) {
  if (deferred_leave_) {
    g_source_remove(deferred_leave_);
    deferred_leave_ = 0;
  }
  if (context != incoming_) {
    // A drop that matches no known drag is refused, but it still has to be finished or its source
    // would go on waiting.
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  incoming_x_ = x;
  incoming_y_ = y;
  // The drop came before the data. It stays open, and onDragDataReceived finishes it at the
  // position stored just above.
  if (!incoming_pending_.empty()) {
    drop_waiting_ = true;
    return TRUE;
  }
  if (!incoming_entered_) {
    incoming_entered_ = true;
    draggingEntered(draggingInfo(context, x, y));
  }
  const bool done = performDragOperation(draggingInfo(context, x, y));
  // The second FALSE means that the source isn't told to delete its data, even after a move.
  gtk_drag_finish(context, done, FALSE, time);
  endIncomingDrag();
  return TRUE;
}

void OpenGLView::onDragDataReceived(GdkDragContext* context, GtkSelectionData* selection, unsigned time) {
  // Skips an answer that belongs to an earlier drag or that nothing is waiting for.
  if (context != incoming_ || incoming_pending_.empty())
    return;
  const guchar* data = gtk_selection_data_get_data(selection);
  const int length = gtk_selection_data_get_length(selection);
  // An empty or failed answer adds no entry but still counts as answered, so one bad target
  // doesn't hold up the drag.
  if (data && length > 0)
    incoming_data_[NameOf(gtk_selection_data_get_target(selection))] =
        std::string(reinterpret_cast<const char*>(data), size_t(length));
  // The front target is the one just answered. With files and UTF8_STRING pending, the first
  // answer leaves UTF8_STRING for the idle to ask for; the second empties the list, and the view
  // enters.
  incoming_pending_.erase(incoming_pending_.begin());
  // GTK ends this request only once its answer has been heard.
  if (!incoming_pending_.empty()) {
    // The idle has no event of its own to take a time from, so this one is kept for it.
    incoming_time_ = time;
    if (!next_request_)
      next_request_ = g_idle_add(RequestNext, this);
    return;
  }
  // All the data is here. The position is that of the latest motion or drop, not of the moment the
  // data was asked for.
  incoming_entered_ = true;
  const unsigned op = draggingEntered(draggingInfo(context, incoming_x_, incoming_y_));
  if (drop_waiting_) {
    const bool done = performDragOperation(draggingInfo(context, incoming_x_, incoming_y_));
    gtk_drag_finish(context, done, FALSE, time);
    endIncomingDrag();
    return;
  }
  gdk_drag_status(context, ActionOf(op, gdk_drag_context_get_actions(context)), time);
}

void OpenGLView::onRequestNext() {
  next_request_ = 0;
  // The drag is checked again because this runs in a later turn of the main loop than the one that
  // scheduled it.
  if (incoming_ && !incoming_pending_.empty())
    gtk_drag_get_data(area_, incoming_, gdk_atom_intern(incoming_pending_.front().c_str(), FALSE), incoming_time_);
}

// Puts the incoming state back to empty and can be called when no drag is under way. It tells the
// view nothing: onDeferredLeave calls draggingExited before coming here.
void OpenGLView::endIncomingDrag() {
  if (deferred_leave_) {
    g_source_remove(deferred_leave_);
    deferred_leave_ = 0;
  }
  // A request left waiting would run against the next drag, or against a view that is gone.
  if (next_request_) {
    g_source_remove(next_request_);
    next_request_ = 0;
  }
  if (incoming_)
    g_object_unref(incoming_);
  incoming_ = nullptr;
  incoming_data_.clear();
  incoming_pending_.clear();
  incoming_entered_ = false;
  drop_waiting_ = false;
}

}  // namespace platform::desktop
