#pragma once

#include "include/base/cef_ref_counted.h"

// Paints of a windowless browser.
class CefRenderHandler : public virtual CefBaseRefCounted {};
