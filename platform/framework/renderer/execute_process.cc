// Sub-process dispatch. It lives with the renderer so that only the helper
// executable, which runs renderers, links the script engine.
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "include/cef_app.h"
#include "platform/framework/ipc/protocol.h"
#include "platform/framework/renderer/renderer_main.h"
#include "platform/framework/src/framework_state.h"

namespace {

bool ParseFd(const std::string& text, int& fd) {
  if (text.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno || *end != '\0' || value < 0 || value > 0x7fffffff)
    return false;
  fd = static_cast<int>(value);
  return true;
}

}  // namespace

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(args.argc, args.argv);
  if (!command_line->HasSwitch("type"))
    return -1;
  {
    cef_internal::FrameworkState& state = cef_internal::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.global_command_line = command_line;
  }
  cef_internal::RegisterCustomSchemes(application);
  const std::string type = command_line->GetSwitchValue("type");
  if (application)
    application->OnBeforeCommandLineProcessing(type, command_line);
  // The engine has no GPU, utility or other helper processes to run.
  if (type != "renderer")
    return 0;
  int fd;
  if (!ParseFd(command_line->GetSwitchValue(ipc::kRendererFdSwitch), fd)) {
    std::cerr << "renderer started without a valid --" << ipc::kRendererFdSwitch << std::endl;
    return 1;
  }
  return cef_internal::RunRendererProcess(fd, application);
}
