#pragma once

#include "shell/client_app_browser.h"

namespace client {
namespace browser {

// Adds the browser process's delegates to `delegates`.
void CreateDelegates(ClientAppBrowser::DelegateSet& delegates);

}  // namespace browser
}  // namespace client
