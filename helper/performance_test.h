// Page functions for timing the script engine's value operations from a test
// page: GetPerfTests lists the tests, RunPerfTest runs one and returns its
// duration in milliseconds, PerfTestReturnValue returns a value of a given
// kind.
#pragma once

#include "helper/client_app_renderer.h"

namespace client {
namespace performance_test {

// Adds the delegate that binds the three functions into every script context.
void CreateDelegates(ClientAppRenderer::DelegateSet& delegates);

}  // namespace performance_test
}  // namespace client
