// The desktop's input method as one view uses it (Cocoa's text-input
// context): it reads the view's key presses and hands what it composes or
// commits to the view's text-input client.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/event.h"
#include "platform/desktop/geometry.h"

typedef struct _GtkIMContext GtkIMContext;
typedef struct _PangoAttrList PangoAttrList;

namespace platform::desktop {

// A span of text in UTF-16 units (Cocoa's NSRange).
struct Range {
  uint64_t location = 0;
  uint64_t length = 0;
};

// The location of a span that is nowhere (Cocoa's NSNotFound).
constexpr uint64_t kNotFound = INT64_MAX;

// What the input method gives; main thread.
class TextInputClient {
 public:
  virtual ~TextInputClient() = default;
  virtual void insertText(const std::string& text, Range replacement_range) = 0;
  // `attributes` (Pango's, over the text's bytes) are null for plain text.
  virtual void setMarkedText(const std::string& text, PangoAttrList* attributes, Range selected_range,
                             Range replacement_range) = 0;
  virtual void unmarkText() = 0;
};

class TextInputContext {
 public:
  // `input_method` may be null (no display): the context then takes no key.
  TextInputContext(GtkIMContext* input_method, TextInputClient* client);
  ~TextInputContext();
  TextInputContext(const TextInputContext&) = delete;
  TextInputContext& operator=(const TextInputContext&) = delete;

  TextInputClient* client() const { return client_; }
  // The input method reads the key event (its GDK event); true when it
  // took the key for itself.
  bool handleEvent(const Event& event);
  // Where the composed text is, in top-left view points: the input method
  // shows its choices beside it.
  void setCursorRect(const Rect& rect);

  // GTK's side.
  void onCommit(const char* text);
  void onPreeditChanged();
  void onPreeditEnd();

 private:
  GtkIMContext* input_method_;
  TextInputClient* client_;
};

}  // namespace platform::desktop
