/*
 * Connects a GTK input method to a text client. Key events go in through handleEvent, and the
 * results come back as signals: committed text is inserted, preedit text becomes marked text, and
 * a preedit that ends empty is unmarked. The client is called without a null check, so it must be
 * there whenever a signal can arrive. Without an input method, handleEvent returns false and no
 * signals are connected.
 */
#include "platform/desktop/text_input_context.h"

#include <gtk/gtk.h>

namespace platform::desktop {
namespace {

TextInputContext* Of(gpointer context) { return static_cast<TextInputContext*>(context); }

void Committed(GtkIMContext*, gchar* text, gpointer context) { Of(context)->onCommit(text); }
void PreeditChanged(GtkIMContext*, gpointer context) { Of(context)->onPreeditChanged(); }
void PreeditEnded(GtkIMContext*, gpointer context) { Of(context)->onPreeditEnd(); }

// GTK's input methods have no text to replace: they work at the cursor.
constexpr Range kNoReplacement{kNotFound, 0};

// The first `characters` characters of `text`, in UTF-16 units.
uint64_t Utf16Length(const char* text, long characters) {
  // Characters above U+FFFF count as two units: for an "a", an emoji and a "b", a count of 2 gives
  // 1 + 2 = 3. The scan also stops at the terminating null if the count is too large.
  uint64_t units = 0;
  const char* p = text;
  for (long i = 0; i < characters && *p; ++i, p = g_utf8_next_char(p))
    units += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
  return units;
}

}  // namespace

TextInputContext::TextInputContext(GtkIMContext* input_method, TextInputClient* client)
    : input_method_(input_method), client_(client) {
  if (!input_method_)
    return;
  g_object_ref(input_method_);
  g_signal_connect(input_method_, "commit", G_CALLBACK(Committed), this);
  g_signal_connect(input_method_, "preedit-changed", G_CALLBACK(PreeditChanged), this);
  g_signal_connect(input_method_, "preedit-end", G_CALLBACK(PreeditEnded), this);
}

TextInputContext::~TextInputContext() {
  if (!input_method_)
    return;
  // Others may still hold the input method after the unref, so the handlers pointing here go
  // first.
  g_signal_handlers_disconnect_by_data(input_method_, this);
  g_object_unref(input_method_);
}

bool TextInputContext::handleEvent(const Event& event) {
  if (!input_method_ || !event.gdkEvent)
    return false;
  // The signal handlers can run inside this call, so the client may receive text before the result
  // is returned.
  return gtk_im_context_filter_keypress(input_method_, const_cast<GdkEventKey*>(&event.gdkEvent->key));
}

void TextInputContext::setCursorRect(const Rect& rect) {
  if (!input_method_)
    return;
  const GdkRectangle area = {int(rect.origin.x), int(rect.origin.y), int(rect.size.width), int(rect.size.height)};
  gtk_im_context_set_cursor_location(input_method_, &area);
}

void TextInputContext::onCommit(const char* text) { client_->insertText(text ? text : "", kNoReplacement); }

void TextInputContext::onPreeditChanged() {
  gchar* text = nullptr;
  PangoAttrList* attributes = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(input_method_, &text, &attributes, &cursor);
  const std::string marked = text ? text : "";
  // Marked text that carries no attribute is plain text.
  GSList* carried = attributes ? pango_attr_list_get_attributes(attributes) : nullptr;
  // Noted before the list is freed; only whether it had entries matters.
  const bool attributed = carried != nullptr;
  g_slist_free_full(carried, reinterpret_cast<GDestroyNotify>(pango_attribute_destroy));
  // The input method's cursor is the selection inside the marked text.
  client_->setMarkedText(marked, attributed ? attributes : nullptr, Range{Utf16Length(marked.c_str(), cursor), 0},
                         kNoReplacement);
  // Released after the client has used them; a client that keeps the attributes needs its own
  // reference.
  if (attributes)
    pango_attr_list_unref(attributes);
  g_free(text);
}

void TextInputContext::onPreeditEnd() {
  gchar* text = nullptr;
  gtk_im_context_get_preedit_string(input_method_, &text, nullptr, nullptr);
  const bool ended_empty = !text || !*text;
  g_free(text);
  if (ended_empty)
    client_->unmarkText();
}

}  // namespace platform::desktop
