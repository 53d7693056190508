// The desktop's open and save panels: a GtkFileChooserDialog, modal to the
// key window. A test may answer each panel through a hook instead; without
// a display a panel is dismissed at once without a path.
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

// Main thread. Shows the panel and calls `done` once with its answer, on the
// main thread; with a hook, or without a display, before it returns.
void RunFileDialog(const FileDialogRequest& request, std::function<void(const FileDialogAnswer&)> done);

}  // namespace platform::desktop
