// The input method of a windowless browser's web view: the host composes
// through it (the framework's Ime* calls), WebKit reads the composition from
// it and tells it where the caret is. UI thread.
#pragma once

#include <functional>
#include <string>

#include "include/internal/cef_types.h"

typedef struct _WebKitInputMethodContext WebKitInputMethodContext;

namespace cef_engine {

// A new context (one reference for the caller); `caret_moved` hears the
// caret's rectangle in the view's logical pixels while composing.
WebKitInputMethodContext* NewHostInputMethod(std::function<void(const CefRect&)> caret_moved);
// The composition becomes `text` (UTF-8) with the cursor `cursor` characters
// into it; an empty text ends it without a commit.
void SetComposition(WebKitInputMethodContext* context, const std::string& text, unsigned cursor);
// Ends the composition with `text` as what was typed.
void CommitText(WebKitInputMethodContext* context, const std::string& text);
// Commits the composition as it stands.
void FinishComposing(WebKitInputMethodContext* context);
// The current composition, UTF-8.
std::string Composition(WebKitInputMethodContext* context);

}  // namespace cef_engine
