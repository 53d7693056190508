// What the engine needs of the desktop it runs in: a native view for each
// windowed browser, and the file dialog. The desktop layer installs the
// hooks at start-up; the engine includes nothing of the desktop. Without
// hooks browsers have no view and file dialogs end at once without a path.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "include/internal/cef_types.h"
#include "include/internal/cef_window_info.h"

namespace cef_engine {

struct FileDialogRequest {
  enum class Kind { kOpen, kOpenMultiple, kOpenFolder, kSave };
  Kind kind = Kind::kOpen;
  // Save dialogs only: ask before replacing an existing file.
  bool overwrite_prompt = false;
  std::string title;
  std::string default_path;
  // Extensions (".pdf") or MIME types the dialog offers as filters.
  std::vector<std::string> accept_filters;
  int selected_accept_filter = 0;
};

struct FileDialogAnswer {
  int selected_accept_filter = 0;
  // Empty when the dialog was dismissed without a choice.
  std::vector<std::string> paths;
};

struct ViewHooks {
  // A new child view of `parent` covering `bounds` (parent coordinates)
  // that shows `widget`, the browser's native widget (a GtkWidget*; null
  // when the browser has none). The view holds the widget until
  // destroy_view. UI thread.
  std::function<CefWindowHandle(CefWindowHandle parent, const CefRect& bounds, bool hidden, void* widget)>
      create_view;
  std::function<void(CefWindowHandle view)> destroy_view;
  // Runs the dialog and calls `done` once with its answer, on the UI
  // thread. The call may return before `done` runs.
  std::function<void(const FileDialogRequest& request, std::function<void(const FileDialogAnswer&)> done)>
      run_file_dialog;
};

void SetViewHooks(ViewHooks hooks);
const ViewHooks& GetViewHooks();

}  // namespace cef_engine
