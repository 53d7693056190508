/*
 * Looks both switches up by name on CEF's global command line at each call and keeps nothing;
 * presence alone counts, whatever value follows.
 */
#include "platform/framework/engine/engine_switches.h"

#include "include/cef_command_line.h"

namespace cef_engine {

EngineSwitches ReadEngineSwitches() {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
  EngineSwitches switches;
  switches.disable_web_security = command_line->HasSwitch("disable-web-security");
  switches.enable_media_stream = command_line->HasSwitch("enable-media-stream");
  return switches;
}

}  // namespace cef_engine
