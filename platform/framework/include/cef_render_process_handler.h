#pragma once

#include "include/base/cef_ref_counted.h"

// Renderer-process events, called by the framework in a renderer process.
class CefRenderProcessHandler : public virtual CefBaseRefCounted {};
