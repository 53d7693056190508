// The file a drag out of the view promised, written where the receiver
// dropped it. The name comes from the page, so it is only ever a name in
// that folder, and a file already there is never replaced.
#pragma once

#include <string>

#include "include/cef_drag_handler.h"

namespace client {

// The last component of `name`; empty when that is empty, "." or "..", or
// holds a control character or NUL.
std::string PromisedFileName(const std::string& name);

// Creates the drag's file in `folder` under its own name, or under
// "name (2).ext" and so on when that is taken, and writes all of its
// contents. Answers the file's full path; empty when there are no contents,
// the name is refused, or the file cannot be created or fully written (a
// partly written file is removed).
std::string WritePromisedFile(const std::string& folder, CefRefPtr<CefDragData> drag_data);

}  // namespace client
