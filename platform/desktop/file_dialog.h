// The desktop's open and save panels. There is no screen to show them on: a
// test answers each panel through a hook, and without a hook a panel is
// dismissed at once without a path.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/engine/view_hooks.h"

namespace platform::desktop {

using cef_engine::FileDialogAnswer;
using cef_engine::FileDialogRequest;

using FileDialogHook = std::function<FileDialogAnswer(const FileDialogRequest&)>;

// Null removes the hook. Any thread.
void SetFileDialogHook(FileDialogHook hook);

// Main thread. Runs the panel modally and returns its answer.
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);

}  // namespace platform::desktop
