#include "platform/desktop/file_dialog.h"

#include <mutex>

namespace platform::desktop {
namespace {

std::mutex g_hook_mutex;
FileDialogHook g_hook;

}  // namespace

void SetFileDialogHook(FileDialogHook hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_hook = std::move(hook);
}

FileDialogAnswer RunFileDialog(const FileDialogRequest& request) {
  FileDialogHook hook;
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    hook = g_hook;
  }
  FileDialogAnswer answer;
  answer.selected_accept_filter = request.selected_accept_filter;
  return hook ? hook(request) : answer;
}

}  // namespace platform::desktop
