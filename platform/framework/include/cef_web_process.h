// The helper's start inside a web process. WebKit loads the helper module
// into every web process it starts and calls the module's
// webkit_web_extension_initialize_with_user_data with its extension object
// and the initialization data the browser process set. This turns them into
// the renderer's main arguments, the command line the browser process gave
// its renderers, for CefExecuteProcess, which then sets the renderer up in
// this web process and returns while the web process goes on. The arguments
// stay valid for the process's life; they are empty when the data is not the
// framework's.
#pragma once

#include "include/internal/cef_types_wrappers.h"

CefMainArgs CefMainArgsForWebProcess(void* web_extension, void* initialization_data);
