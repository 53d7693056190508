/*
 * Takes the extension and data WebKit passes to a new web process and keeps them in one
 * process-wide record. The setup call fills that record, and GetWebProcessStart then exposes it;
 * until setup succeeds, readers get null.
 */
#include "platform/framework/renderer/web_process_start.h"

#include <webkit2/webkit-web-extension.h>

#include <vector>

#include "include/cef_web_process.h"

namespace cef_internal {
namespace {

struct Start {
  WebProcessStart start;
  std::vector<char*> argv;
  bool valid = false;
};

Start& TheStart() {
  // Lives as long as the web process: the main arguments point into it.
  static Start* start = new Start();
  return *start;
}

}  // namespace

const WebProcessStart* GetWebProcessStart() { return TheStart().valid ? &TheStart().start : nullptr; }

}  // namespace cef_internal

CefMainArgs CefMainArgsForWebProcess(void* web_extension, void* initialization_data) {
  cef_internal::Start& start = cef_internal::TheStart();
  // A second call, a missing extension or unreadable data gives empty arguments.
  if (start.valid || !web_extension ||
      !ipc::FromVariant(static_cast<GVariant*>(initialization_data), start.start.data))
    return CefMainArgs();
  start.start.extension = WEBKIT_WEB_EXTENSION(web_extension);
  // These pointers reach into the stored strings, so the strings must not change afterwards.
  for (std::string& argument : start.start.data.argv)
    start.argv.push_back(argument.data());
  // The closing null is not counted in argc.
  start.argv.push_back(nullptr);
  start.valid = true;
  return CefMainArgs(static_cast<int>(start.argv.size()) - 1, start.argv.data());
}
