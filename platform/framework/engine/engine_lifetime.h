// The engine's part in the framework's start and shut-down. UI thread.
#pragma once

namespace cef_engine {

// GTK on the display; false when there is none. Before any other thread
// of the framework runs.
bool StartToolkit();
// The loopback proxy and the schemes every context answers.
void StartEngine();
// Every browser ends without asking its client, then WebKit's contexts and
// the proxy.
void StopEngine();

}  // namespace cef_engine
