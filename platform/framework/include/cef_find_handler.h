#pragma once

#include "include/base/cef_ref_counted.h"

// Results of find-in-page; none here.
class CefFindHandler : public virtual CefBaseRefCounted {};
