#pragma once

#include "include/cef_string.h"

// Whether the framework's own crash dumps are enabled by its configuration.
bool CefCrashReportingEnabled();
// A key that travels with the framework's crash dumps.
void CefSetCrashKeyValue(const CefString& key, const CefString& value);
