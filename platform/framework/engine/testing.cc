/*
 * Reports the current size of the engine's own browser list.
 */
#include "include/test/cef_framework_testing.h"
#include "platform/framework/engine/browser_impl.h"

namespace cef_testing {

size_t LiveBrowserCount() { return cef_engine::BrowserImpl::All().size(); }

}  // namespace cef_testing
