#pragma once

#include "include/cef_string.h"

// Loads a certificate revocation list; certificates it names count as revoked.
void CefLoadCRLSetsFile(const CefString& path);
