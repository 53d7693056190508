#pragma once

#include "include/base/cef_ref_counted.h"

// File dialogs in place of the framework's own; none here.
class CefDialogHandler : public virtual CefBaseRefCounted {};
