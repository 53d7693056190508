#pragma once

#include "include/base/cef_ref_counted.h"

// Supplies localized strings and resources in place of the framework's own.
class CefResourceBundleHandler : public virtual CefBaseRefCounted {};
