// The engine's side of tracing: the events the engine adds while a trace is
// being recorded.
#pragma once

#include <string>

namespace cef_engine {

// Any thread. Adds an instant event when a trace is being recorded.
void AddTraceEvent(const std::string& category, const std::string& name, const std::string& url);

}  // namespace cef_engine
