// The framework's own switches on the process command line that the engine
// has a meaning for.
#pragma once

namespace cef_engine {

struct EngineSwitches {
  // "disable-web-security": pages reach any origin, as the local web
  // application reaches its servers.
  bool disable_web_security = false;
  // "enable-media-stream": pages may use the camera and microphone without
  // asking.
  bool enable_media_stream = false;
};

// Any thread.
EngineSwitches ReadEngineSwitches();

}  // namespace cef_engine
