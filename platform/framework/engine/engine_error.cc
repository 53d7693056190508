/*
 * Wraps the framework's error codes as GLib errors under one domain, with the code's text as the
 * message.
 */
#include "platform/framework/engine/engine_error.h"

#include "platform/framework/engine/load_result.h"

namespace cef_engine {

GQuark EngineErrorQuark() { return g_quark_from_static_string("tillora-engine-error"); }

GError* NewEngineError(cef_errorcode_t code) { return g_error_new_literal(EngineErrorQuark(), code, ErrorText(code)); }

}  // namespace cef_engine
