// WebKit starts its network and web processes with every descriptor of the
// browser process that is not marked close-on-exec, so a socket the
// application left inheritable (its server's, say) would live on in them
// after the application closed it. The engine marks its process's
// descriptors before WebKit may start a process.
#pragma once

namespace cef_engine {

// Marks every descriptor above the standard streams close-on-exec.
void KeepDescriptorsFromChildren();

}  // namespace cef_engine
