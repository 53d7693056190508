// The framework's network error codes as GLib errors, so that a load the
// engine itself fails reaches WebKit, and comes back in its load-failed, with
// its exact code.
#pragma once

#include <glib.h>

#include "include/cef_load_handler.h"

namespace cef_engine {

GQuark EngineErrorQuark();
// A new error of that domain; the caller owns it.
GError* NewEngineError(cef_errorcode_t code);

}  // namespace cef_engine
