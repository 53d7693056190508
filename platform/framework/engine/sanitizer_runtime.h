// Sanitizer builds only: WebKit's web processes are not built with the
// sanitizer, yet they load the helper module, which is; its runtime has to
// be loaded first, so it is preloaded into every process the engine starts.
// ThreadSanitizer's runtime is preloaded the same way, but told to report
// nothing there.
#pragma once

namespace cef_engine {

// Does nothing in a build without a sanitizer.
void PreloadSanitizerRuntimeInChildren();

}  // namespace cef_engine
