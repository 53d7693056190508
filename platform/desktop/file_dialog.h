// The desktop's open and save panels. There is no screen to show them on: a
// test answers each panel through a hook, and without a hook a panel is
// dismissed at once without a path.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::desktop {

struct FileDialogRequest {
  enum class Kind { kOpen, kOpenMultiple, kOpenFolder, kSave };
  Kind kind = Kind::kOpen;
  // Save panels only: ask before replacing an existing file.
  bool overwrite_prompt = false;
  std::string title;
  std::string default_path;
  // Extensions (".pdf") or MIME types the panel offers as filters.
  std::vector<std::string> accept_filters;
  int selected_accept_filter = 0;
};

struct FileDialogAnswer {
  int selected_accept_filter = 0;
  // Empty when the panel was dismissed without a choice.
  std::vector<std::string> paths;
};

using FileDialogHook = std::function<FileDialogAnswer(const FileDialogRequest&)>;

// Null removes the hook. Any thread.
void SetFileDialogHook(FileDialogHook hook);

// Main thread. Runs the panel modally and returns its answer.
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);

}  // namespace platform::desktop
