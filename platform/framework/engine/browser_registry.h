#pragma once

namespace cef_engine {

// Closes every live browser without asking its client. UI thread.
void DestroyAllBrowsers();

}  // namespace cef_engine
