// The renderer feature every page relies on: the router's query functions,
// the hardware functions of the local pages, and the editable-focus report.
#pragma once

#include "helper/client_app_renderer.h"

namespace client {
namespace renderer {

// Adds one ClientRenderDelegate.
void CreateDelegates(ClientAppRenderer::DelegateSet& delegates);

}  // namespace renderer
}  // namespace client
