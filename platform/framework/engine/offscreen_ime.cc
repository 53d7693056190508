/*
 * Registers a WebKit input method context at run time that types nothing itself: it stores the
 * composition the host passes in, and WebKit reads it back. SetComposition and CommitText update
 * the stored text and cursor first and emit signals afterwards, because the listeners fetch the
 * new state through GetPreedit. In the other direction, WebKit reports the caret area, which goes
 * on to the callback given to NewHostInputMethod.
 */
#include "platform/framework/engine/offscreen_ime.h"

#include <webkit2/webkit2.h>

namespace cef_engine {
namespace {

// GObject casts between this struct and its parent, so `parent` must stay the first member.
// GObject allocates the memory without running C++ constructors, hence the pointers: InstanceInit
// and NewHostInputMethod fill them, Finalize deletes them.
struct HostInputMethod {
  WebKitInputMethodContext parent;
  std::string* preedit;
  unsigned cursor;
  std::function<void(const CefRect&)>* caret_moved;
};

struct HostInputMethodClass {
  WebKitInputMethodContextClass parent_class;
};

GType HostInputMethodType();

HostInputMethod* Of(WebKitInputMethodContext* context) {
  return G_TYPE_CHECK_INSTANCE_CAST(context, HostInputMethodType(), HostInputMethod);
}

// Each out pointer may be null. The single underline spans the whole composition and is counted in
// characters, not bytes: "né" is three bytes but gets the range 0 to 2.
void GetPreedit(WebKitInputMethodContext* context, gchar** text, GList** underlines, guint* cursor_offset) {
  HostInputMethod* self = Of(context);
  if (text)
    *text = g_strdup(self->preedit->c_str());
  if (underlines) {
    *underlines = nullptr;
    if (!self->preedit->empty()) {
      const glong length = g_utf8_strlen(self->preedit->c_str(), -1);
      *underlines = g_list_prepend(nullptr, webkit_input_method_underline_new(0, static_cast<guint>(length)));
    }
  }
  if (cursor_offset)
    *cursor_offset = self->cursor;
}

// The host has the keyboard: keys reach the page as they are.
gboolean FilterKeyEvent(WebKitInputMethodContext*, GdkEventKey*) { return FALSE; }

void NotifyCursorArea(WebKitInputMethodContext* context, int x, int y, int width, int height) {
  (*Of(context)->caret_moved)(CefRect(x, y, width, height));
}

// Drops the text without a signal, so the next non-empty SetComposition counts as a new start.
void Reset(WebKitInputMethodContext* context) { Of(context)->preedit->clear(); }

void Finalize(GObject* object);

void ClassInit(gpointer klass, gpointer) {
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  auto* context_class = static_cast<WebKitInputMethodContextClass*>(klass);
  context_class->get_preedit = GetPreedit;
  context_class->filter_key_event = FilterKeyEvent;
  context_class->notify_cursor_area = NotifyCursorArea;
  context_class->reset = Reset;
}

void InstanceInit(GTypeInstance* instance, gpointer) {
  auto* self = reinterpret_cast<HostInputMethod*>(instance);
  self->preedit = new std::string();
  self->cursor = 0;
  self->caret_moved = nullptr;
}

// The static local registers the type once, since a type name can be registered only once in a
// process.
GType HostInputMethodType() {
  static const GType type = g_type_register_static_simple(WEBKIT_TYPE_INPUT_METHOD_CONTEXT, "TilloraHostInputMethod",
                                                          sizeof(HostInputMethodClass), ClassInit,
                                                          sizeof(HostInputMethod), InstanceInit, GTypeFlags(0));
  return type;
}

void Finalize(GObject* object) {
  HostInputMethod* self = Of(WEBKIT_INPUT_METHOD_CONTEXT(object));
  delete self->preedit;
  delete self->caret_moved;
  // The parent is looked up from the object's own class, which holds only while no type derives
  // from this one.
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

}  // namespace

WebKitInputMethodContext* NewHostInputMethod(std::function<void(const CefRect&)> caret_moved) {
  auto* context = WEBKIT_INPUT_METHOD_CONTEXT(g_object_new(HostInputMethodType(), nullptr));
  Of(context)->caret_moved = new std::function<void(const CefRect&)>(std::move(caret_moved));
  return context;
}

// From empty, "k" emits started and changed; "ka" then emits only changed; an empty text then
// emits changed and finished. Empty after empty emits nothing.
void SetComposition(WebKitInputMethodContext* context, const std::string& text, unsigned cursor) {
  HostInputMethod* self = Of(context);
  const bool started = self->preedit->empty();
  if (started && text.empty())
    return;
  *self->preedit = text;
  self->cursor = cursor;
  if (started)
    g_signal_emit_by_name(context, "preedit-started");
  g_signal_emit_by_name(context, "preedit-changed");
  if (text.empty())
    g_signal_emit_by_name(context, "preedit-finished");
}

void CommitText(WebKitInputMethodContext* context, const std::string& text) {
  HostInputMethod* self = Of(context);
  // Read before the clear below, as it decides whether there is a composition to finish. That is
  // ended before "committed" goes out, so the page never holds both the provisional text and the
  // final one.
  const bool composing = !self->preedit->empty();
  self->preedit->clear();
  self->cursor = 0;
  if (composing) {
    g_signal_emit_by_name(context, "preedit-changed");
    g_signal_emit_by_name(context, "preedit-finished");
  }
  if (!text.empty())
    g_signal_emit_by_name(context, "committed", text.c_str());
}

// Without a composition the text is empty and no signal is emitted.
void FinishComposing(WebKitInputMethodContext* context) {
  const std::string composition = *Of(context)->preedit;  // CommitText clears it.
  CommitText(context, composition);
}

std::string Composition(WebKitInputMethodContext* context) { return *Of(context)->preedit; }

}  // namespace cef_engine
