#pragma once

#include "include/base/cef_ref_counted.h"

// An image the framework can draw at several scale factors. The shell only
// holds references to images; it makes none.
class CefImage : public virtual CefBaseRefCounted {};
