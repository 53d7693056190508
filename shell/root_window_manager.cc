#include "shell/root_window_manager.h"

namespace client {

RootWindowManager::RootWindowManager(bool terminate_when_all_windows_closed)
    : terminate_when_all_windows_closed_(terminate_when_all_windows_closed) {
  (void)terminate_when_all_windows_closed_;
}

RootWindowManager::~RootWindowManager() = default;

}  // namespace client
