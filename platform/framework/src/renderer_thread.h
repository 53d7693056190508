// The renderer main loops of this process, for TID_RENDERER tasks. A web
// process has one renderer, on its main thread.
#pragma once

#include "platform/runloop/run_loop.h"

namespace cef_internal {

// `loop` must stay alive until unregistered.
void RegisterRendererLoop(platform::RunLoop* loop);
void UnregisterRendererLoop(platform::RunLoop* loop);

}  // namespace cef_internal
