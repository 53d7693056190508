// Well-known places of the running application.
#pragma once

#include "include/cef_string.h"

enum cef_path_key_t {
  // The application's resources: the bundle's Contents/Resources, or the
  // executable's folder when it does not run from a bundle.
  PK_DIR_RESOURCES,
};
using PathKey = cef_path_key_t;

// False, leaving `path` as it is, when the place cannot be found.
bool CefGetPath(PathKey key, CefString& path);
